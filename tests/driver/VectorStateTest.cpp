// The simulation calls the maths library for every hit it makes; on processors with AVX those
// functions pay a state transition per call while the upper halves of the vector registers are in
// use (the calling program's libraries may leave them so). Moving the simulated time marks them
// unused first. Skipped where the processor cannot tell whether they are in use.
#include "DriverHarness.h"

#include "common/VectorState.h"

namespace
{

#if defined(__x86_64__) || defined(__i386__)

// Sets all bits of a 256-bit register (plain assembly: a function compiled for AVX would end with
// VZEROUPPER). Only called where the processor has AVX.
void WriteYmm()
{
    __asm__ volatile("vxorps %%ymm1, %%ymm1, %%ymm1\n\tvcmpeqps %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");
}

using VectorStateTest = DriverTest;

TEST_F(VectorStateTest, MovingTheSimulatedTimeLeavesTheUpperHalvesUnused)
{
    if (!zk::detail::VectorFeatures().inUse)
        GTEST_SKIP() << "the processor does not report the vector state in use";
    ASSERT_TRUE(Open(R"(
[device]
kind = 3
channels = 2
)"));
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    Run(20);
    WriteYmm();
    ASSERT_TRUE(zk::UpperVectorStateInUse());
    ASSERT_EQ(ZKD_Sim_Advance(10000), 0);
    EXPECT_FALSE(zk::UpperVectorStateInUse());
    Drain();
}

#endif

} // namespace
