// The text of the detection parameter files (frame detection and multi-photo detection): lines
// of a key and a value, tokens separated by any run of space, '=', tab, carriage return and
// line feed, so "Scanner = 5710", "Scanner=5710" and "Scanner 5710" are one line. A line whose
// first character is '#', or that holds no token, is skipped. Lines are read as fgets reads
// them: a line longer than the limit arrives in pieces, each piece a line of its own.
#pragma once

#include <cstdint>
#include <cstdio>

namespace caps {

// The next token of cursor (NUL-terminated in place), or null when none is left.
char* NextParamToken(char*& cursor);

// Key and value of a line (tokenised in place); value is null when the line has one token,
// key null when it has none.
struct ParamLine {
    char* key = nullptr;
    char* value = nullptr;
};
ParamLine SplitParamLine(char* line);
// A comment ('#' first) or a line without a token.
bool IsSkippedParamLine(const char* line);

// Value conversions. Integer: decimal as atoi reads it (0 without leading digits), held to the
// 32-bit range. Real: as atof. Hex: as %x reads it, low 8 bits kept (0 without hex digits).
int32_t ParseParamInteger(const char* text);
double ParseParamReal(const char* text);
uint8_t ParseParamHex(const char* text);

// One line of at most limit - 1 characters into buffer (of at least limit bytes), as fgets;
// false at the end of the file or on a read error.
bool ReadParamLine(std::FILE* file, char* buffer, int limit);

} // namespace caps
