// The filter history: 20 records, newest last, no two equal ones; its .flt file written and read
// back, older 1160-byte records, and every kind of foreign, damaged or cut file refused without
// touching the history.
#include "FilterFixture.h"

#include "files/FileHeaders.h"

#include <QFile>

#include <cstring>

namespace
{

// A record that differs from others by its number.
TAGFilterData Record(int n)
{
    TAGFilterData r;
    std::memset(&r, 0, sizeof r);
    r.nDelete = 1;
    r.Cond[0].nParam = 5;
    r.Cond[0].bUse = 1;
    r.Cond[0].nBounds[0] = 1;
    r.Cond[0].dMin[0] = n;
    r.nMaxTimeDiff = 3;
    r.bLongDur = 1;
    r.nLongDurLink = 1;
    return r;
}

// The number a record was made with (-1 for another record).
int NumberOf(const TAGFilterData& r)
{
    return r.Cond[0].nParam == 5 ? int(r.Cond[0].dMin[0]) : -1;
}

std::vector<int> Numbers(const CFilterHistory& h)
{
    std::vector<int> v;
    for (int i = 0; i < h.Count(); ++i)
        v.push_back(NumberOf(h.m_FilterHist[i]));
    return v;
}

QByteArray FileBytes(uint32_t magic, uint32_t kind, uint32_t version, uint32_t sub, uint32_t count,
                     uint32_t size, const std::vector<TAGFilterData>& records, uint32_t recordBytes)
{
    TAG_FILE_HEADER h = CFileHeaders::MakeFileHeader(kind, version, sub);
    h.dwMagic = magic;
    QByteArray b(reinterpret_cast<const char*>(&h), sizeof h);
    b.append(reinterpret_cast<const char*>(&count), 4);
    b.append(reinterpret_cast<const char*>(&size), 4);
    for (const TAGFilterData& r : records)
        b.append(reinterpret_cast<const char*>(&r), recordBytes);
    return b;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(FilterHistory, KeepsTwentyNewestLastWithoutDuplicates)
{
    CFilterHistory h;
    EXPECT_EQ(h.m_nLastFilter, -1);
    for (int i = 0; i < 20; ++i)
        h.Add(Record(i));
    EXPECT_EQ(h.Count(), 20);
    // A 21st different filter drops the oldest.
    h.Add(Record(20));
    ASSERT_EQ(h.Count(), 20);
    EXPECT_EQ(NumberOf(h.m_FilterHist[0]), 1);
    EXPECT_EQ(NumberOf(h.m_FilterHist[19]), 20);
    // An equal filter moves to the newest place; the others close up.
    h.Add(Record(5));
    std::vector<int> expected;
    for (int i = 1; i <= 20; ++i)
        if (i != 5)
            expected.push_back(i);
    expected.push_back(5);
    EXPECT_EQ(Numbers(h), expected);
    // Saving the newest again changes nothing, also when added from the history itself.
    h.Add(h.m_FilterHist[19]);
    EXPECT_EQ(Numbers(h), expected);
    // Records differing only in a leftover byte are different filters.
    CFilterHistory g;
    TAGFilterData a = Record(1), b = Record(1);
    b.Cond[3].szName[10] = 'x';
    g.Add(a);
    g.Add(b);
    EXPECT_EQ(g.Count(), 2);
}

TEST_F(FilterTest, HistoryRoundTripsThroughAFltFile)
{
    CFilterHistory h;
    for (int i = 0; i < 3; ++i)
        h.Add(Record(i));
    const QString path = Path(QStringLiteral("h.flt"));
    ASSERT_EQ(h.Write(path, &env.kernel), 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 104 + 3 * 1232);
    TAG_FILE_HEADER head;
    std::memcpy(&head, bytes.constData(), sizeof head);
    EXPECT_EQ(head.dwMagic, 0xAA551313u);
    EXPECT_EQ(head.dwKind, 0xAA05u);
    EXPECT_EQ(head.dwVersion, 2u);
    EXPECT_EQ(head.dwSubVersion, 1u);
    uint32_t sizes[2];
    std::memcpy(sizes, bytes.constData() + 96, 8);
    EXPECT_EQ(sizes[0], 3u);
    EXPECT_EQ(sizes[1], 1232u);
    EXPECT_EQ(std::memcmp(bytes.constData() + 104, h.m_FilterHist, 3 * 1232), 0);

    CFilterHistory read;
    read.Add(Record(99));
    ASSERT_EQ(read.Read(path, &env.kernel), 1);
    EXPECT_EQ(read.m_nLastFilter, 2);
    EXPECT_EQ(std::memcmp(read.m_FilterHist, h.m_FilterHist, 3 * 1232), 0);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // An empty history writes a 104-byte file and reads back empty.
    CFilterHistory empty;
    ASSERT_EQ(empty.Write(path, &env.kernel), 1);
    EXPECT_EQ(QFile(path).size(), 104);
    ASSERT_EQ(read.Read(path, &env.kernel), 1);
    EXPECT_EQ(read.m_nLastFilter, -1);
}

TEST_F(FilterTest, OlderRecordsLoadWithoutTheDurationCondition)
{
    std::vector<TAGFilterData> records = {Record(7), Record(8)};
    // The older form ends at byte 1160; whatever the newer form holds behind it is not in the file.
    WriteFile(Path(QStringLiteral("old.flt")),
              FileBytes(ZK_FILE_MAGIC, FILE_KIND_FILTER, 2, 1, 2, 1160, records, 1160));
    CFilterHistory h;
    TAGFilterData leftover = Record(1);
    std::memset(reinterpret_cast<uint8_t*>(&leftover) + 1156, 0x5A, 1232 - 1156);
    h.Add(leftover);
    ASSERT_EQ(h.Read(Path(QStringLiteral("old.flt")), &env.kernel), 1);
    ASSERT_EQ(h.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        TAGFilterData expected = records[size_t(i)];
        expected.bLongDur = 0;
        expected.nLongDurLink = 0;
        EXPECT_EQ(std::memcmp(&h.m_FilterHist[i], &expected, sizeof expected), 0) << i;
    }
}

TEST_F(FilterTest, ForeignDamagedAndCutFilesLeaveTheHistoryAlone)
{
    const std::vector<TAGFilterData> three = {Record(1), Record(2), Record(3)};
    const struct {
        const char* name;
        QByteArray bytes;
        QString message; // empty: read, nothing shown
        int count;       // history count afterwards
    } cases[] = {
        {"wrong magic", FileBytes(0x12345678, FILE_KIND_FILTER, 2, 1, 3, 1232, three, 1232),
         QStringLiteral("Неверный тип файла!\nЧтение невозможно."), 1},
        {"other kind", FileBytes(ZK_FILE_MAGIC, FILE_KIND_ZONES, 2, 1, 3, 1232, three, 1232),
         QStringLiteral("Неверный файл фильтров!"), 1},
        {"sub-version 2", FileBytes(ZK_FILE_MAGIC, FILE_KIND_FILTER, 2, 2, 3, 1232, three, 1232),
         QStringLiteral("Неверная версия файла.\nЗагрузка не осуществлена."), 1},
        {"another version", FileBytes(ZK_FILE_MAGIC, FILE_KIND_FILTER, 7, 1, 3, 1232, three, 1232), QString(), 3},
        {"count beyond the history", FileBytes(ZK_FILE_MAGIC, FILE_KIND_FILTER, 2, 1, 21, 1232, three, 1232),
         QStringLiteral("Неверный файл фильтров!"), 1},
        {"huge count", FileBytes(ZK_FILE_MAGIC, FILE_KIND_FILTER, 2, 1, 0xFFFFFFFF, 1232, three, 1232),
         QStringLiteral("Неверный файл фильтров!"), 1},
        {"records cut", FileBytes(ZK_FILE_MAGIC, FILE_KIND_FILTER, 2, 1, 5, 1232, three, 1232),
         QStringLiteral("Неверный файл фильтров!"), 1},
        {"unknown record size", FileBytes(ZK_FILE_MAGIC, FILE_KIND_FILTER, 2, 1, 3, 1000, three, 1000), QString(),
         0},
        {"header cut", FileBytes(ZK_FILE_MAGIC, FILE_KIND_FILTER, 2, 1, 3, 1232, three, 1232).left(50),
         QStringLiteral("Неверный тип файла!\nЧтение невозможно."), 1},
        {"sizes cut", FileBytes(ZK_FILE_MAGIC, FILE_KIND_FILTER, 2, 1, 3, 1232, three, 1232).left(100),
         QStringLiteral("Неверный файл фильтров!"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name) + QStringLiteral(".flt"));
        WriteFile(path, c.bytes);
        CFilterHistory h;
        h.Add(Record(42));
        boxes.Clear();
        EXPECT_EQ(h.Read(path, &env.kernel), c.message.isEmpty() ? 1 : 0);
        EXPECT_EQ(h.Count(), c.count);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.texts.isEmpty());
        } else {
            EXPECT_EQ(boxes.texts, QStringList{c.message});
        }
        if (c.count == 1) {
            EXPECT_EQ(NumberOf(h.m_FilterHist[0]), 42);
        }
    }
    // A file that is not there: the kernel's file error with its path.
    CFilterHistory h;
    boxes.Clear();
    EXPECT_EQ(h.Read(Path(QStringLiteral("none.flt")), &env.kernel), 0);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("none.flt")));
}

TEST_F(FilterTest, TheFramesCommandsAskForTheFile)
{
    env.history.Add(Record(1));
    // Saving: the save dialog with the filter-file texts; cancel writes nothing.
    env.history.SaveFilterHistory(env);
    ASSERT_EQ(env.prompts.size(), 1);
    EXPECT_EQ(env.prompts[0], QStringLiteral("0|Файлы фильтров (*.flt)|*.flt|Все файлы (*.*)|*.*|||flt|"));
    const QString path = Path(QStringLiteral("frame.flt"));
    env.files.push_back(path);
    env.history.SaveFilterHistory(env);
    EXPECT_EQ(QFile(path).size(), 104 + 1232);
    // Loading with an empty path asks in the open dialog; a given path is read at once.
    env.history.Add(Record(2));
    EXPECT_EQ(env.history.LoadFilterHistory(env, QString()), 0);
    EXPECT_EQ(env.prompts.last().left(2), QStringLiteral("1|"));
    EXPECT_EQ(env.history.Count(), 2);
    EXPECT_EQ(env.history.LoadFilterHistory(env, path), 1);
    EXPECT_EQ(Numbers(env.history), std::vector<int>{1});
}
