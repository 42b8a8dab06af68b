/*
 * Converts between length-prefixed strings, C strings and four-character codes. The setting,
 * appending and comparing functions take their source as a view of the bytes after the length
 * byte. Writers that take a capacity clamp the count to it and to 255, then move the characters,
 * then store the length. The C conversions use that order too, because source and destination may
 * be the same buffer.
 */
#include "platform/core/PascalStrings.h"

#include <algorithm>
#include <cstring>

std::string PascalToString(ConstStringPtr s) { return std::string(PascalView(s)); }

size_t SetPascalString(StringPtr dst, size_t capacity, std::string_view text)
{
    if (!dst)
        return 0;
    size_t n = std::min({text.size(), capacity, size_t(255)});
    // memmove: text may view dst itself.
    if (n)
        std::memmove(dst + 1, text.data(), n);
    dst[0] = static_cast<unsigned char>(n);
    return n;
}

size_t CopyPascalString(StringPtr dst, size_t capacity, ConstStringPtr src)
{
    return SetPascalString(dst, capacity, PascalView(src));
}

bool AppendPascalString(StringPtr dst, size_t capacity, std::string_view src)
{
    if (!dst)
        return src.empty();
    capacity = std::min(capacity, size_t(255));
    // A length byte above the capacity is cut down first: with dst[0] = 40 and capacity 31, have
    // is 31, room is 0 and the stored length becomes 31.
    size_t have = std::min(size_t(dst[0]), capacity);
    size_t room = capacity - have;
    size_t n = std::min(room, src.size());
    if (n)
        std::memmove(dst + 1 + have, src.data(), n);
    dst[0] = static_cast<unsigned char>(have + n);
    return n == src.size();
}

int ComparePascalStrings(ConstStringPtr a, ConstStringPtr b)
{
    std::string_view x = PascalView(a), y = PascalView(b);
    size_t n = std::min(x.size(), y.size());
    // memcmp compares unsigned bytes, so characters above 0x7F sort after ASCII.
    int c = n ? std::memcmp(x.data(), y.data(), n) : 0;
    if (c)
        return c < 0 ? -1 : 1;
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

void CopyCStringToPascal(const char* src, Str255 dst)
{
    if (!dst)
        return;
    if (!src) {
        dst[0] = 0;
        return;
    }
    size_t n = strnlen(src, 255);
    // The characters move before the length is stored, since in place dst[0] is also src[0]. "abc"
    // plus its terminator becomes 3, a, b, c in the same four bytes.
    std::memmove(dst + 1, src, n);
    dst[0] = static_cast<unsigned char>(n);
}

void CopyPascalStringToC(ConstStr255Param src, char* dst)
{
    if (!dst)
        return;
    // The length is read first because in place the move overwrites it.
    size_t n = PascalLength(src);
    if (n)
        std::memmove(dst, src + 1, n);
    dst[n] = '\0';
}

StringPtr c2pstr(char* s)
{
    CopyCStringToPascal(s, reinterpret_cast<StringPtr>(s));
    return reinterpret_cast<StringPtr>(s);
}

char* p2cstr(StringPtr s)
{
    CopyPascalStringToC(s, reinterpret_cast<char*>(s));
    return reinterpret_cast<char*>(s);
}

std::string FourCCToString(FourCharCode code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

FourCharCode StringToFourCC(std::string_view text)
{
    FourCharCode code = 0;
    // The first character lands in the high byte.
    for (size_t i = 0; i < 4; ++i)
        code = (code << 8) | (i < text.size() ? UInt8(text[i]) : UInt8(' '));
    return code;
}
