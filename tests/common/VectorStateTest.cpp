// The upper halves of the vector registers: a write to a 256-bit register marks them in use, and
// zk::ClearUpperVectorState marks them unused again, also after the Qt library hashed a long key
// (its hash leaves them in use on processors with 256-bit AES). Skipped where the processor cannot
// tell whether the state is in use.
#include "common/VectorState.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHash>
#include <QString>

#if defined(__x86_64__) || defined(__i386__)

namespace
{

// Sets all bits of a 256-bit register (plain assembly: a function compiled for AVX would end with
// VZEROUPPER). Only called where the processor has AVX.
void WriteYmm()
{
    __asm__ volatile("vxorps %%ymm1, %%ymm1, %%ymm1\n\tvcmpeqps %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");
}

bool CanTell()
{
    return zk::detail::VectorFeatures().inUse;
}

} // namespace

TEST(VectorState, AWrite256MarksInUseAndClearingMarksUnused)
{
    if (!CanTell())
        GTEST_SKIP() << "the processor does not report the vector state in use";
    zk::ClearUpperVectorState();
    EXPECT_FALSE(zk::UpperVectorStateInUse());
    WriteYmm();
    EXPECT_TRUE(zk::UpperVectorStateInUse());
    zk::ClearUpperVectorState();
    EXPECT_FALSE(zk::UpperVectorStateInUse());
}

TEST(VectorState, CleanAgainAfterHashingLongKeys)
{
    if (!CanTell())
        GTEST_SKIP() << "the processor does not report the vector state in use";
    QHash<QString, int> byText;
    QHash<QByteArray, int> byBytes;
    for (int i = 0; i < 64; ++i) {
        byText.insert(QStringLiteral("a key longer than sixteen bytes %1").arg(i), i);
        byBytes.insert(QByteArray(40 + i, char('a' + i % 26)), i);
    }
    EXPECT_EQ(byText.value(QStringLiteral("a key longer than sixteen bytes 7")), 7);
    EXPECT_EQ(byBytes.value(QByteArray(45, 'f')), 5);
    // Whether the hash left the state in use depends on the library's build and the processor;
    // either way it is clear after the call.
    zk::ClearUpperVectorState();
    EXPECT_FALSE(zk::UpperVectorStateInUse());
}

#endif
