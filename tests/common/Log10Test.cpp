// zk::Log10 gives what std::log10 gives, bit for bit: for arguments met again, for arguments that
// share a table entry, and for the arguments it does not keep (0, negatives, infinities, NaN).
#include "common/Log10.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace
{

uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

void ExpectSame(double x)
{
    EXPECT_EQ(Bits(zk::Log10(x)), Bits(std::log10(x))) << x;
}

} // namespace

TEST(Log10, SameBitsAsTheLibraryForKeptAndOtherArguments)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {0.0, -0.0, -1.0, -inf, inf, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(), 1.0, 10.0})
        for (int pass = 0; pass < 2; ++pass)
            ExpectSame(x);
    // Many more arguments than the table has entries, each asked several times in a mixed order:
    // entries are replaced and found again.
    std::mt19937 rng(5);
    std::vector<double> args;
    for (int i = 0; i < 20000; ++i)
        args.push_back(i % 2 ? double(1 + i % 3000) * 305.17578125 * 1000.0 / 1e6
                             : std::ldexp(1.0 + rng() / 4294967296.0, int(rng() % 200) - 100));
    for (int round = 0; round < 3; ++round) {
        std::shuffle(args.begin(), args.end(), rng);
        for (double x : args)
            ExpectSame(x);
    }
}

TEST(Log10, EveryThreadHasItsOwnTable)
{
    // Threads asking different arguments at once each get their own results.
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 1; i < 50000; ++i) {
                const double x = double(i % 5000 + 1) * (t + 1.5);
                if (Bits(zk::Log10(x)) != Bits(std::log10(x)))
                    ++wrong[size_t(t)];
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (int w : wrong)
        EXPECT_EQ(w, 0);
}
