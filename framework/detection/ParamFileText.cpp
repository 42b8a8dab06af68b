/*
 * Reads parameter lines, cuts them into tokens and converts the value text. Tokens are pointers
 * into the caller's line, which is changed in place, so they last only as long as that buffer
 * keeps its content. The conversions pass their text straight to the C library, so a null value
 * from SplitParamLine has to be caught before them.
 */
#include "framework/detection/ParamFileText.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace caps {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '=' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

char* NextParamToken(char*& cursor)
{
    if (!cursor)
        return nullptr;
    while (*cursor && IsSeparator(*cursor))
        ++cursor;
    if (!*cursor)
        return nullptr;
    char* token = cursor;
    while (*cursor && !IsSeparator(*cursor))
        ++cursor;
    // The cursor moves past the new terminator so that the next call goes on behind this token; at
    // the end of the line it stays put and the next call returns null.
    if (*cursor)
        *cursor++ = 0;
    return token;
}

ParamLine SplitParamLine(char* line)
{
    ParamLine split;
    char* cursor = line;
    split.key = NextParamToken(cursor);
    if (split.key)
        split.value = NextParamToken(cursor);
    return split;
}

bool IsSkippedParamLine(const char* line)
{
    if (line[0] == '#')
        return true;
    for (const char* c = line; *c; ++c)
        if (!IsSeparator(*c))
            return false;
    return true;
}

int32_t ParseParamInteger(const char* text)
{
    // atoi has no defined result past the int range; hold the value to it instead.
    long long value = std::strtoll(text, nullptr, 10);
    // Numbers past 64 bits end up here too, since strtoll stops at its own limits: 3000000000
    // gives 2147483647.
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

double ParseParamReal(const char* text) { return std::strtod(text, nullptr); }

uint8_t ParseParamHex(const char* text) { return uint8_t(std::strtoul(text, nullptr, 16) & 0xFF); }

bool ReadParamLine(std::FILE* file, char* buffer, int limit)
{
    if (limit < 2) {
        // fgets with room for nothing but the terminator reads nothing.
        if (limit == 1)
            buffer[0] = 0;
        return false;
    }
    return std::fgets(buffer, limit, file) != nullptr;
}

} // namespace caps
