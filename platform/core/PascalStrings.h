// Pascal strings: a length byte followed by up to 255 characters, held in Str255, Str63, Str32
// and Str31 buffers (the buffer's size decides how many characters fit). Copies truncate to the
// destination; nothing here writes past a buffer.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

// Characters a buffer of `bufferSize` bytes holds (length byte excluded, at most 255).
constexpr size_t PascalCapacity(size_t bufferSize)
{
    return bufferSize == 0 ? 0 : (bufferSize - 1 > 255 ? 255 : bufferSize - 1);
}

inline size_t PascalLength(ConstStringPtr s) { return s ? s[0] : 0; }
inline std::string_view PascalView(ConstStringPtr s)
{
    return s ? std::string_view(reinterpret_cast<const char*>(s + 1), s[0]) : std::string_view();
}
std::string PascalToString(ConstStringPtr s);

// Writes text into a buffer holding `capacity` characters, truncating; answers the length kept.
size_t SetPascalString(StringPtr dst, size_t capacity, std::string_view text);
size_t CopyPascalString(StringPtr dst, size_t capacity, ConstStringPtr src);
// Appends as much of src as fits; answers false when something was cut.
bool AppendPascalString(StringPtr dst, size_t capacity, std::string_view src);
inline bool AppendPascalString(StringPtr dst, size_t capacity, ConstStringPtr src)
{
    return AppendPascalString(dst, capacity, PascalView(src));
}
// Byte-wise order: negative, zero or positive; a shorter prefix sorts first.
int ComparePascalStrings(ConstStringPtr a, ConstStringPtr b);
inline bool EqualPascalStrings(ConstStringPtr a, ConstStringPtr b)
{
    return ComparePascalStrings(a, b) == 0;
}

// The same for fixed Mac buffers: the capacity comes from the array's size.
template <size_t N>
size_t SetPascalString(unsigned char (&dst)[N], std::string_view text)
{
    return SetPascalString(dst, PascalCapacity(N), text);
}
template <size_t N>
size_t CopyPascalString(unsigned char (&dst)[N], ConstStringPtr src)
{
    return CopyPascalString(dst, PascalCapacity(N), src);
}
template <size_t N>
bool AppendPascalString(unsigned char (&dst)[N], std::string_view src)
{
    return AppendPascalString(dst, PascalCapacity(N), src);
}
template <size_t N>
bool AppendPascalString(unsigned char (&dst)[N], ConstStringPtr src)
{
    return AppendPascalString(dst, PascalCapacity(N), PascalView(src));
}

// The Carbon conversions. Both work in place (src and dst the same buffer). dst of
// CopyPascalStringToC must hold 256 bytes; a C string longer than 255 characters is cut.
void CopyCStringToPascal(const char* src, Str255 dst);
void CopyPascalStringToC(ConstStr255Param src, char* dst);
// In-place forms of the same; they answer their argument.
StringPtr c2pstr(char* s);
char* p2cstr(StringPtr s);

// Four-character codes: 'SCAN' <-> "SCAN". Text shorter than four characters is padded with
// spaces, longer text is cut to four.
std::string FourCCToString(FourCharCode code);
FourCharCode StringToFourCC(std::string_view text);
