/*
 * Compares the library's two in-place sorts, ascending and descending, with std::sort over a range
 * of lengths, and checks that a null pointer is ignored even with a count of 100.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "libs/gradation/Wexlow.h"

namespace {

// Counts around the gap boundaries (13, 40, 121, ...) and the buffer sizes the library uses.
class WexlowShellSort : public testing::TestWithParam<uint32_t> {};

TEST_P(WexlowShellSort, SortsLikeTheStandardSortBothWays)
{
    std::mt19937 random(GetParam());
    // Odd lengths draw from the full 16-bit range and even ones from 0 to 7 only, so 3,072 values
    // hold just eight different levels. The length is also the seed, which keeps a failing case
    // repeatable.
    std::uniform_int_distribution<int> value(0, GetParam() % 2 ? 65535 : 7);  // with many ties
    std::vector<uint16_t> values(GetParam());
    for (auto& v : values)
        v = static_cast<uint16_t>(value(random));

    std::vector<uint16_t> ascending = values, expected = values;
    shellsort_min(ascending.data(), static_cast<uint32_t>(ascending.size()));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ascending, expected);

    std::vector<uint16_t> descending = values;
    shellsort_max(descending.data(), static_cast<uint32_t>(descending.size()));
    std::sort(expected.begin(), expected.end(), std::greater<>());
    EXPECT_EQ(descending, expected);
}

// Lengths 0 and 1 check that nothing is read or moved when there is nothing to sort.
INSTANTIATE_TEST_SUITE_P(Counts, WexlowShellSort,
                         testing::Values(0u, 1u, 2u, 12u, 13u, 14u, 40u, 41u, 121u, 122u, 1024u,
                                         3072u, 10241u));

TEST(WexlowShellSortHostile, NullValuesAreIgnored)
{
    shellsort_min(nullptr, 100);
    shellsort_max(nullptr, 100);
}

}  // namespace
