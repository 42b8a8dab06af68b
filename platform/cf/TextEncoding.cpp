// MacRoman, Latin-1, ASCII, UTF-8 and UTF-16 against UTF-16.

#include "platform/cf/TextEncoding.h"

#include <cstring>

namespace platform::cf {
namespace {

// Unicode of the MacRoman bytes 0x80-0xFF (0xDB is the euro sign, as since Mac OS 8.5).
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Windows-1252 0x80-0x9F (0 where the code page has no character).
constexpr char16_t kWindowsLatin1C1[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Gives the MacRoman byte for one UTF-16 unit, or -1 when there is none, which EncodeText turns
// into the loss byte or a failure. It searches the decode table backwards, so both directions
// share one table: U+20AC sits at index 91 and gives 0x80 + 91 = 0xDB.
int MacRomanByte(char16_t c)
{
    if (c < 0x80)
        return c;
    for (int i = 0; i < 128; ++i)
        if (kMacRomanHigh[i] == c)
            return 0x80 + i;
    return -1;
}

// Same contract as MacRomanByte: a byte, or -1 for no form. Outside 0x80-0x9F the code page equals
// Latin-1, so those units pass straight through and the table covers just the 32 bytes between.
// U+20AC, at index 0, gives 0x80, while the control U+0081 is in neither range nor table and gives
// -1.
int WindowsLatin1Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kWindowsLatin1C1[i] && kWindowsLatin1C1[i] == c)
            return 0x80 + i;
    return -1;
}

bool IsUtf16(CFStringEncoding e)
{
    return e == kCFStringEncodingUTF16 || e == kCFStringEncodingUTF16BE || e == kCFStringEncodingUTF16LE;
}

// True when each high surrogate is directly followed by a low one and no low one stands alone.
// Empty text passes.
bool ValidSurrogates(const std::u16string& s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF)
                return false;
            // Steps over the low half just checked; otherwise the next round would take it for an
            // unpaired one.
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

} // namespace

// Must list the same encodings as the switches in DecodeText and EncodeText, which answer false
// for the rest.
bool IsSupportedEncoding(CFStringEncoding e)
{
    return e == kCFStringEncodingMacRoman || e == kCFStringEncodingWindowsLatin1 || e == kCFStringEncodingISOLatin1 ||
           e == kCFStringEncodingASCII || e == kCFStringEncodingUTF8 || IsUtf16(e);
}

// Reads a lead byte, gathers its continuation bytes into a code point, then checks the result
// before storing it. On false, out still holds the text decoded up to the bad sequence, so callers
// must not use it.
bool Utf8ToUtf16(const char* text, size_t length, std::u16string& out)
{
    const auto* s = reinterpret_cast<const UInt8*>(text);
    out.clear();
    // Enough for the whole result, since no sequence yields more units than it has bytes: four
    // bytes become two units at most.
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        UInt8 b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        // Smallest code point that needs this sequence length; anything lower is an overlong form.
        // C0 80 decodes to 0, below 0x80, and is refused.
        char32_t minimum;
        if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, minimum = 0x10000;
        } else {
            // A stray continuation byte (0x80-0xBF) or a lead of 0xF8 and above.
            return false;
        }
        // The last continuation byte, at i + extra, must lie inside the input. With E2 82 alone, 0
        // + 2 >= 2 fails before anything is read past the end.
        if (i + size_t(extra) >= length)
            return false;
        for (int k = 1; k <= extra; ++k) {
            UInt8 c = s[i + k];
            if ((c & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            // Past the BMP, the 20 bits left after subtracting 0x10000 are split ten and ten.
            // U+1F600 leaves 0xF600, giving D83D and DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += extra + 1;
    }
    return true;
}

// The reverse of Utf8ToUtf16. It stops at the first unpaired surrogate with the earlier text
// already in out, so EncodeText clears out before its lossy second pass.
bool Utf16ToUtf8(const char16_t* chars, size_t count, std::string& out)
{
    out.clear();
    // Just a lower bound: a unit takes at least one byte, and up to three.
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char32_t cp = chars[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= count || chars[i + 1] < 0xDC00 || chars[i + 1] > 0xDFFF)
                return false;
            // Rejoins the two halves: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

// Replaces the contents of out. Empty input succeeds with empty text in the supported encodings.
// On false, out may hold a partial or invalid result.
bool DecodeText(const UInt8* bytes, size_t length, CFStringEncoding encoding, std::u16string& out)
{
    out.clear();
    switch (encoding) {
    case kCFStringEncodingUTF8:
        // A byte-order mark is not part of the text.
        if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
            bytes += 3, length -= 3;
        return Utf8ToUtf16(reinterpret_cast<const char*>(bytes), length, out);
    case kCFStringEncodingASCII:
        for (size_t i = 0; i < length; ++i) {
            if (bytes[i] >= 0x80)
                return false;
            out.push_back(bytes[i]);
        }
        return true;
    case kCFStringEncodingISOLatin1:
        // Latin-1 bytes equal their code points, so widening each one is the whole conversion and
        // cannot fail.
        out.assign(bytes, bytes + length);
        return true;
    case kCFStringEncodingWindowsLatin1:
        for (size_t i = 0; i < length; ++i) {
            UInt8 b = bytes[i];
            char16_t c = (b >= 0x80 && b < 0xA0) ? kWindowsLatin1C1[b - 0x80] : char16_t(b);
            // A zero entry marks a byte the code page leaves undefined, such as 0x81. The range
            // test keeps a real NUL byte, which also gives c == 0, from being refused.
            if (b >= 0x80 && b < 0xA0 && c == 0)
                return false;
            out.push_back(c);
        }
        return true;
    case kCFStringEncodingMacRoman:
        for (size_t i = 0; i < length; ++i)
            out.push_back(bytes[i] < 0x80 ? char16_t(bytes[i]) : kMacRomanHigh[bytes[i] - 0x80]);
        return true;
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE: {
        if (length % 2)
            return false;
        // Little-endian unless BE is named or, for plain UTF16 alone, a mark says otherwise. With
        // BE or LE named, a leading mark is not stripped and stays in the text as a character.
        bool big = encoding == kCFStringEncodingUTF16BE;
        size_t start = 0;
        if (encoding == kCFStringEncodingUTF16 && length >= 2) {
            // A byte-order mark decides; without one the text is in host (little-endian) order.
            if (bytes[0] == 0xFE && bytes[1] == 0xFF)
                big = true, start = 2;
            else if (bytes[0] == 0xFF && bytes[1] == 0xFE)
                start = 2;
        }
        // The even length checked above, with start at 0 or 2, keeps i + 1 in range. Bytes 20 AC
        // read as 0x20AC in big-endian order and 0xAC20 in little-endian.
        for (size_t i = start; i < length; i += 2)
            out.push_back(big ? char16_t(bytes[i] << 8 | bytes[i + 1]) : char16_t(bytes[i + 1] << 8 | bytes[i]));
        return ValidSurrogates(out);
    }
    default:
        return false;
    }
}

bool EncodeText(const char16_t* chars, size_t count, CFStringEncoding encoding, UInt8 lossByte, std::string& out)
{
    out.clear();
    // Shared by the single-byte encodings: stores the byte, or lossByte for -1. It returns false
    // when there is no loss byte, and the caller then stops with out partly filled.
    auto put = [&](int byte) {
        if (byte < 0) {
            if (!lossByte)
                return false;
            byte = lossByte;
        }
        out.push_back(char(byte));
        return true;
    };
    switch (encoding) {
    case kCFStringEncodingUTF8:
        if (Utf16ToUtf8(chars, count, out))
            return true;
        if (!lossByte)
            return false;
        // Unpaired surrogates become the loss byte, the rest converts.
        {
            std::string piece;
            // Drops what the failed strict pass had already written, or that text would appear
            // twice.
            out.clear();
            for (size_t i = 0; i < count; ++i) {
                // Takes a valid pair as one piece of two units and anything else as one, so the
                // strict converter can fail on lone surrogates only. With loss byte '?', D83D
                // followed by 'A' gives "?A".
                size_t n = (chars[i] >= 0xD800 && chars[i] <= 0xDBFF && i + 1 < count && chars[i + 1] >= 0xDC00 &&
                            chars[i + 1] <= 0xDFFF)
                               ? 2
                               : 1;
                if (Utf16ToUtf8(chars + i, n, piece))
                    out += piece;
                else
                    out.push_back(char(lossByte));
                // The loop adds one itself, so this skips just the second half of a pair.
                i += n - 1;
            }
        }
        return true;
    case kCFStringEncodingASCII:
        for (size_t i = 0; i < count; ++i)
            if (!put(chars[i] < 0x80 ? int(chars[i]) : -1))
                return false;
        return true;
    case kCFStringEncodingISOLatin1:
        for (size_t i = 0; i < count; ++i)
            if (!put(chars[i] < 0x100 ? int(chars[i]) : -1))
                return false;
        return true;
    case kCFStringEncodingWindowsLatin1:
        for (size_t i = 0; i < count; ++i)
            if (!put(WindowsLatin1Byte(chars[i])))
                return false;
        return true;
    case kCFStringEncodingMacRoman:
        for (size_t i = 0; i < count; ++i)
            if (!put(MacRomanByte(chars[i])))
                return false;
        return true;
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE: {
        // Plain UTF16 is written like LE, without a byte-order mark. Every unit has a two-byte
        // form, so lossByte plays no part here.
        bool big = encoding == kCFStringEncodingUTF16BE;
        for (size_t i = 0; i < count; ++i) {
            char16_t c = chars[i];
            out.push_back(char(big ? c >> 8 : c & 0xFF));
            out.push_back(char(big ? c & 0xFF : c >> 8));
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace platform::cf
