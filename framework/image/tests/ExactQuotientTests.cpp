// The multiply-and-shift quotient against the integer division: every value below the bound
// for small bounds, and for large ones the values on each side of the divisor's multiples,
// where a quotient off by one would show; bounds past what it serves are refused.
#include "framework/image/ExactQuotient.h"

#include <gtest/gtest.h>

#include <random>

TEST(ExactQuotient, EqualsTheIntegerQuotientBelowItsBound)
{
    const uint32_t divisors[] = {1, 2, 3, 7, 100, 255, 256, 1000, 13600, 18720, 65535, 65536, 65537,
                                 1048577, 16777215, 1073741823, 0xFFFFFFFFu};
    std::mt19937 gen(5);
    for (unsigned bits : {1u, 8u, 12u, 16u, 24u, 29u, 30u})
        for (uint32_t d : divisors) {
            const ExactQuotient q(d, bits);
            ASSERT_TRUE(q.Exact()) << d << " below 2^" << bits;
            const uint64_t end = uint64_t(1) << bits;
            auto check = [&](uint64_t a) {
                if (a < end)
                    ASSERT_EQ(q(uint32_t(a)), uint32_t(a / d)) << a << " / " << d << " below 2^" << bits;
            };
            if (bits <= 16) {
                for (uint64_t a = 0; a < end; ++a)
                    check(a);
                continue;
            }
            const uint64_t multiples = (end - 1) / d;
            for (int k = 0; k < 2000; ++k) {
                const uint64_t m = k < 1000 ? std::min<uint64_t>(k, multiples) : multiples - std::min<uint64_t>(k - 1000, multiples);
                const uint64_t r = std::uniform_int_distribution<uint64_t>(0, multiples)(gen);
                for (uint64_t at : {m, r}) {
                    check(at * d);
                    check(at * d + d - 1);
                    if (at)
                        check(at * d - 1);
                }
            }
            check(end - 1);
        }
}

TEST(ExactQuotient, BoundsPastThirtyBitsAndZeroAreRefused)
{
    EXPECT_FALSE(ExactQuotient(3, 31).Exact());
    EXPECT_FALSE(ExactQuotient(65535, 32).Exact());
    EXPECT_FALSE(ExactQuotient(0, 8).Exact());
    EXPECT_EQ(ExactQuotient::BitsFor(0), 0u);
    EXPECT_EQ(ExactQuotient::BitsFor(255), 8u);
    EXPECT_EQ(ExactQuotient::BitsFor(256), 9u);
    EXPECT_EQ(ExactQuotient::BitsFor(uint64_t(65535) * 13600), 30u);
}
