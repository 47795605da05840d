// The driver tests need no Qt loop: the driver's events are posted to receivers of the test
// thread, which the tests serve with platform::PumpMessages.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
