/*
 * Compares, folds and converts Pascal strings byte by byte through three 256-entry lookup tables,
 * built together on first use. The comparisons share one template that takes a key function, so
 * each rule is just a different key for a character. Sorting runs up to three such passes, each
 * one deciding only what the pass before left equal. The text-mapping calls apply one table in
 * place, and the number conversions work without the tables.
 */
#include "platform/core/TextUtils.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

struct RomanTables {
    std::array<UInt8, 256> upper{};
    std::array<UInt8, 256> lower{};
    std::array<UInt8, 256> strip{};
};

// Lower/upper pairs of the MacRoman letters above 0x7F.
constexpr UInt8 kCasePairs[][2] = {
    {0x87, 0xE7}, {0x88, 0xCB}, {0x89, 0xE5}, {0x8A, 0x80}, {0x8B, 0xCC}, {0x8C, 0x81},  // a
    {0x8D, 0x82},                                                                          // c
    {0x8E, 0x83}, {0x8F, 0xE9}, {0x90, 0xE6}, {0x91, 0xE8},                                // e
    {0x92, 0xEA}, {0x93, 0xED}, {0x94, 0xEB}, {0x95, 0xEC},                                // i
    {0x96, 0x84},                                                                          // n
    {0x97, 0xEE}, {0x98, 0xF1}, {0x99, 0xEF}, {0x9A, 0x85}, {0x9B, 0xCD}, {0xBF, 0xAF},  // o
    {0x9C, 0xF2}, {0x9D, 0xF4}, {0x9E, 0xF3}, {0x9F, 0x86},                                // u
    {0xD8, 0xD9},                                                                          // y
    {0xBE, 0xAE}, {0xCF, 0xCE},                                                            // æ œ
};

// Accented MacRoman letters and their base letters.
constexpr struct {
    // Read up to the terminating zero, one byte per letter.
    const char* letters;
    char base;
} kBases[] = {
    {"\x80\x81\xCB\xCC\xE5\xE7", 'A'}, {"\x87\x88\x89\x8A\x8B\x8C", 'a'},
    {"\x82", 'C'},                     {"\x8D", 'c'},
    {"\x83\xE6\xE8\xE9", 'E'},         {"\x8E\x8F\x90\x91", 'e'},
    {"\xEA\xEB\xEC\xED", 'I'},         {"\x92\x93\x94\x95", 'i'},
    {"\x84", 'N'},                     {"\x96", 'n'},
    {"\x85\xAF\xCD\xEE\xEF\xF1", 'O'}, {"\x97\x98\x99\x9A\x9B\xBF", 'o'},
    {"\x86\xF2\xF3\xF4", 'U'},         {"\x9C\x9D\x9E\x9F", 'u'},
    {"\xD9", 'Y'},                     {"\xD8", 'y'},
};

const RomanTables& tables()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const RomanTables t = [] {
        RomanTables r;
        // Start from the identity, so that a character without a rule maps to itself in all three
        // tables.
        for (int c = 0; c < 256; ++c)
            r.upper[size_t(c)] = r.lower[size_t(c)] = r.strip[size_t(c)] = UInt8(c);
        for (int c = 'a'; c <= 'z'; ++c) {
            r.upper[size_t(c)] = UInt8(c - 'a' + 'A');
            r.lower[size_t(c - 'a' + 'A')] = UInt8(c);
        }
        // Each pair is lower case first: 0x8E goes to 0x83 in upper, and 0x83 back to 0x8E in
        // lower.
        for (const auto& pair : kCasePairs) {
            r.upper[pair[0]] = pair[1];
            r.lower[pair[1]] = pair[0];
        }
        // The cast to UInt8 matters where char is signed: 0x8E would otherwise be a negative
        // index.
        for (const auto& entry : kBases)
            for (const char* p = entry.letters; *p; ++p)
                r.strip[UInt8(*p)] = UInt8(entry.base);
        return r;
    }();
    return t;
}

std::pair<const UInt8*, size_t> view(ConstStr255Param s)
{
    // A null string compares as an empty one.
    if (!s)
        return {nullptr, 0};
    return {s + 1, s[0]};
}

UInt8 fold(UInt8 c, bool caseSensitive, bool diacSensitive)
{
    if (!diacSensitive)
        c = MacRomanStripDiacritic(c);
    if (!caseSensitive)
        c = MacRomanUpper(c);
    return c;
}

// Compares two strings by a key per character; then by length.
template <typename Key>
int compareBy(ConstStr255Param a, ConstStr255Param b, Key key)
{
    auto [pa, na] = view(a);
    auto [pb, nb] = view(b);
    size_t n = std::min(na, nb);
    for (size_t i = 0; i < n; ++i) {
        // Keys are held as int, so a key function may answer negative values; RelString relies on
        // this.
        int ka = key(pa[i]), kb = key(pb[i]);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

void mapText(Ptr text, SInt16 len, const std::array<UInt8, 256>& table)
{
    if (!text || len <= 0)
        return;
    // The index cannot overflow, since it stops at len, which is at most 32767.
    for (SInt16 i = 0; i < len; ++i)
        text[i] = char(table[UInt8(text[i])]);
}

}  // namespace

UInt8 MacRomanUpper(UInt8 c) { return tables().upper[c]; }
UInt8 MacRomanStripDiacritic(UInt8 c) { return tables().strip[c]; }

Boolean EqualString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive,
                    Boolean diacSensitive)
{
    return compareBy(str1, str2, [&](UInt8 c) { return fold(c, caseSensitive, diacSensitive); }) == 0;
}

SInt16 RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive,
                 Boolean diacSensitive)
{
    // Primary: the base letter, case folded.
    int r = compareBy(str1, str2, [](UInt8 c) { return MacRomanUpper(MacRomanStripDiacritic(c)); });
    // Reached only when the base letters tie. Upper-casing first keeps case out of this pass, so
    // 'e' and 'E' are still equal here.
    if (r == 0 && diacSensitive)
        r = compareBy(str1, str2, [](UInt8 c) {
            // For "resume" against "résumé" the second characters give 69 - 256 = -187 and 0x83 =
            // 131, so the plain spelling sorts first.
            UInt8 u = MacRomanUpper(c);
            // The plain letter sorts before its accented forms.
            return u == MacRomanStripDiacritic(u) ? int(u) - 256 : int(u);
        });
    // The last tie-break: a character that upper-casing leaves alone gets 0, a lower case letter
    // 1, so "A" comes before "a". Because it runs last, "a" still sorts before "B".
    if (r == 0 && caseSensitive)
        r = compareBy(str1, str2, [](UInt8 c) { return MacRomanUpper(c) == c ? 0 : 1; });
    return SInt16(r);
}

SInt16 IdenticalString(ConstStr255Param aStr, ConstStr255Param bStr, Handle)
{
    // Any difference, in length too, answers 1; the result gives no order.
    return compareBy(aStr, bStr, [](UInt8 c) { return int(c); }) == 0 ? 0 : 1;
}

void UpperString(Str255 theString, Boolean diacSensitive)
{
    if (!theString)
        return;
    // Starts at 1 to skip the length byte. The index is wider than a byte, so a string of 255
    // characters still ends the loop.
    for (size_t i = 1; i <= theString[0]; ++i)
        theString[i] = fold(theString[i], false, diacSensitive);
}

void UppercaseText(Ptr textPtr, SInt16 len, ScriptCode) { mapText(textPtr, len, tables().upper); }
void LowercaseText(Ptr textPtr, SInt16 len, ScriptCode) { mapText(textPtr, len, tables().lower); }
void StripDiacritics(Ptr textPtr, SInt16 len, ScriptCode) { mapText(textPtr, len, tables().strip); }

void NumToString(SInt32 theNum, Str255 theString)
{
    if (!theString)
        return;
    char text[16];
    // The longest text, "-2147483648", takes 11 characters, so theString needs room for 12 bytes
    // with its length. The terminator is not copied.
    int n = std::snprintf(text, sizeof text, "%d", int(theNum));
    std::memcpy(theString + 1, text, size_t(n));
    theString[0] = UInt8(n);
}

void StringToNum(ConstStr255Param theString, SInt32* theNum)
{
    if (!theNum)
        return;
    auto [p, n] = view(theString);
    size_t i = 0;
    bool negative = false;
    // Only one sign is consumed. In "--5" the second '-' (0x2D) counts as digit 13, which gives
    // -(13 * 10 + 5) = -135. An empty string or a lone sign gives 0.
    if (n > 0 && (p[0] == '-' || p[0] == '+')) {
        negative = p[0] == '-';
        i = 1;
    }
    UInt32 value = 0;  // unsigned: overflow wraps instead of being undefined
    for (; i < n; ++i)
        value = value * 10u + (p[i] & 0x0Fu);
    *theNum = SInt32(negative ? 0u - value : value);
}
