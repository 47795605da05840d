// Every stored input of every reader harness, replayed through the harness: the seeds (files the
// tests write) and the inputs that once crashed, hung or exhausted memory. A fault that returns
// shows as a crash, a sanitizer report (sanitizer builds) or a timeout of this test.
#include "FuzzEnv.h"
#include "FuzzReaders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace
{

class Replay : public ::testing::TestWithParam<zkfuzz::SReader>
{
};

TEST_P(Replay, EveryStoredInputIsReadSafely)
{
    const zkfuzz::SReader& reader = GetParam();
    int replayed = 0;
    for (const char* kind : {"seeds", "regress"}) {
        const QDir dir(
            QStringLiteral(ZK_FUZZ_INPUTS "/%1/%2").arg(QLatin1String(kind), QLatin1String(reader.folder)));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray bytes = f.readAll();
            SCOPED_TRACE(QStringLiteral("%1/%2").arg(QLatin1String(kind), name).toStdString());
            const int repeat = qEnvironmentVariableIntValue("ZK_FUZZ_REPEAT");
            for (int i = 0; i < std::max(repeat, 1); ++i)
                EXPECT_EQ(
                    reader.run(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), 0);
            ++replayed;
        }
    }
    // Each reader has at least its seeds.
    EXPECT_GT(replayed, 0);
}

INSTANTIATE_TEST_SUITE_P(Readers, Replay, ::testing::ValuesIn(zkfuzz::Readers()),
                         [](const ::testing::TestParamInfo<zkfuzz::SReader>& i) {
                             return std::string(i.param.name);
                         });

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zkfuzz::Init(&argc, &argv);
    return RUN_ALL_TESTS();
}
