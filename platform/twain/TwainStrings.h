// Length-prefixed TWAIN strings (TW_STR32 and its siblings) to and from std::string.
#pragma once

#include "platform/twain/TWAIN.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

// The text of a length-prefixed string of N bytes; a length byte that claims more than the
// field holds is cut to the field.
template <size_t N>
std::string TwString(const unsigned char (&field)[N])
{
    const size_t length = std::min<size_t>(field[0], N - 1);
    return std::string(reinterpret_cast<const char*>(field + 1), length);
}

// Stores text into a length-prefixed field, cut to what the field holds (at most 255) and
// zero-filled behind it.
template <size_t N>
void SetTwString(unsigned char (&field)[N], std::string_view text)
{
    const size_t length = std::min<size_t>({text.size(), N - 2, 255});
    std::memset(field, 0, N);
    field[0] = static_cast<unsigned char>(length);
    std::memcpy(field + 1, text.data(), length);
}

// True when the length byte fits the field, so the string can be read without running over.
template <size_t N>
bool IsValidTwString(const unsigned char (&field)[N])
{
    return field[0] <= N - 2;
}
