#pragma once

// Checks on the picture numbers the test discs' barcode gives a converted file.

#include <vector>

#include <gtest/gtest.h>

namespace quarn::test {

// Every picture number from first to last exactly once, in order.
inline void ExpectEveryPictureOnce(const std::vector<int>& codes, int first, int last)
{
    ASSERT_FALSE(codes.empty());
    std::vector<int> expected;
    for (int i = first; i <= last; ++i) expected.push_back(i);
    EXPECT_EQ(codes, expected);
}

}  // namespace quarn::test
