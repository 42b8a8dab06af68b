/*
 * Converts names between Mac Roman, UTF-8 and UTF-16 and decides which names can serve as a path
 * component. Conversions from UTF-8 decode through NextUtf8, which refuses malformed input, and
 * those to UTF-8 encode through AppendUtf8. One table serves Mac Roman both ways: it is indexed to
 * reach Unicode and searched to come back. CheckComponent applies the limits of the POSIX side and
 * PosixLeafToMac those of the Mac side, so passing one says nothing about the other. No state is
 * kept between calls.
 */
#include "platform/files/MacNames.h"

#include <cstring>

#include "platform/core/MacErrors.h"

namespace platform::files {

namespace {

// Unicode for Mac Roman 0x80..0xFF.
constexpr char16_t kHighHalf[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4,
    0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF,
    0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020,
    0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4,
    0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202,
    0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1,
    0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3,
    0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A,
    0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC,
    0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF,
    0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Does not check its input, so callers must pass a valid code point; Utf16ToUtf8 filters out lone
// surrogates first. Example: 0x2022 falls in the three-byte range and becomes E2 80 A2.
void AppendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Decodes one code point; false on malformed input.
bool NextUtf8(std::string_view s, size_t& i, char32_t& c)
{
    const UInt8 b = UInt8(s[i]);
    int extra = 0;
    if (b < 0x80) {
        c = b;
    } else if ((b & 0xE0) == 0xC0) {
        c = b & 0x1F;
        extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
        c = b & 0x0F;
        extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
        c = b & 0x07;
        extra = 3;
    } else {
        return false;
    }
    // The last continuation byte, at i + extra, must lie inside the view. With two bytes left and
    // a lead byte that wants two more, 0 + 2 >= 2 refuses the input before anything is read past
    // the end.
    if (i + size_t(extra) >= s.size() && extra > 0)
        return false;
    for (int k = 1; k <= extra; ++k) {
        const UInt8 cont = UInt8(s[i + k]);
        if ((cont & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (cont & 0x3F);
    }
    // The smallest value each length may encode, which rejects overlong forms. C0 AF would decode
    // to 0x2F, a '/', but with one extra byte the minimum is 0x80, so it is refused.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    // The index moves only on success, past the lead byte and its continuation bytes.
    i += size_t(extra) + 1;
    return true;
}

} // namespace

std::string MacRomanToUtf8(std::string_view macRoman)
{
    std::string out;
    out.reserve(macRoman.size());
    // The unsigned type matters: as a signed char, 0x80 and above would be negative, pass the <
    // 0x80 test and miss the table.
    for (unsigned char ch : macRoman)
        AppendUtf8(ch < 0x80 ? char32_t(ch) : char32_t(kHighHalf[ch - 0x80]), out);
    return out;
}

bool Utf8ToMacRoman(std::string_view utf8, std::string& macRoman)
{
    macRoman.clear();
    for (size_t i = 0; i < utf8.size();) {
        char32_t c;
        if (!NextUtf8(utf8, i, c))
            return false;
        if (c < 0x80) {
            macRoman += char(c);
            continue;
        }
        // Matches single code points exactly, without composing: U+00E9 is found at index 14 and
        // gives 0x8E, but a plain e followed by a combining accent fails.
        int found = -1;
        for (int k = 0; k < 128; ++k)
            if (kHighHalf[k] == c) {
                found = k;
                break;
            }
        if (found < 0)
            return false;
        macRoman += char(0x80 + found);
    }
    return true;
}

std::string Utf16ToUtf8(const UniChar* units, size_t count, bool& ok)
{
    ok = true;
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of i skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // One unpaired surrogate fails the whole text. ok tells this empty result from that of
            // an empty input.
            ok = false;
            return {};
        }
        AppendUtf8(c, out);
    }
    return out;
}

std::vector<UniChar> Utf8ToUtf16(std::string_view utf8, bool& ok)
{
    ok = true;
    std::vector<UniChar> out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c;
        if (!NextUtf8(utf8, i, c)) {
            ok = false;
            return {};
        }
        if (c >= 0x10000) {
            // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper ten bits give D83D
            // and lower ten DE00.
            c -= 0x10000;
            out.push_back(UniChar(0xD800 + (c >> 10)));
            out.push_back(UniChar(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(UniChar(c));
        }
    }
    return out;
}

bool IsHiddenEntry(std::string_view name, bool atVolumeRoot)
{
    if (name.size() >= 2 && name[0] == '.' && name[1] == '_')
        return true;
    if (name.substr(0, 12) == ".carbon-tmp-")  // a file being replaced
        return true;
    return atVolumeRoot && name == kVolumeStateFolder;
}

OSErr CheckComponent(std::string_view utf8, bool atVolumeRoot)
{
    // The limit of 255 counts UTF-8 bytes, not characters.
    if (utf8.empty() || utf8.size() > 255 || utf8 == "." || utf8 == "..")
        return bdNamErr;
    if (utf8.find('/') != std::string_view::npos || utf8.find('\0') != std::string_view::npos)
        return bdNamErr;
    if (IsHiddenEntry(utf8, atVolumeRoot))
        return bdNamErr;
    return noErr;
}

OSErr PosixLeafToMac(std::string_view utf8, std::string& macRoman)
{
    // The 63-byte limit is tested after conversion: 40 accented letters may be 80 bytes of UTF-8
    // but are 40 in Mac Roman. A ':' is refused because it separates the parts of a Mac path.
    if (!Utf8ToMacRoman(utf8, macRoman) || macRoman.size() > 63 ||
        macRoman.find(':') != std::string::npos)
        return bdNamErr;
    return noErr;
}

std::string FromPascal(const unsigned char* pascal)
{
    if (!pascal)
        return {};
    // The length byte bounds the copy, so embedded NULs survive; the bytes are not converted.
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

bool ToPascal(std::string_view text, unsigned char* pascal, size_t capacity)
{
    // The length byte needs room too, so a Str63 (capacity 64) takes 63 characters. On failure the
    // target is left untouched.
    if (text.size() + 1 > capacity || text.size() > 255)
        return false;
    pascal[0] = UInt8(text.size());
    std::memcpy(pascal + 1, text.data(), text.size());
    return true;
}

} // namespace platform::files
