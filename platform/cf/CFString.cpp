// CFString over UTF-16 units; byte encodings through TextEncoding.

#include "platform/cf/CFInternal.h"
#include "platform/cf/TextEncoding.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

using platform::cf::Cast;

namespace {

// Implements strings as arrays of UTF-16 units with a mutable flag, so lengths, indexes and ranges
// count units, not characters or bytes. Public calls first pass their references through StringOf,
// or MutableStringOf when they edit; a null or wrong reference, or an immutable target, then makes
// the call do nothing or return a neutral value. Bytes enter and leave through DecodeText and
// EncodeText. Formatting takes a detour: the format becomes UTF-8, Format builds a byte string
// from it, and the result is decoded to UTF-16 again. Comparison, search and case changes share
// the fold helpers.
__CFString* StringOf(CFTypeRef ref) { return Cast<__CFString>(ref); }

// Gives null for an immutable string too, so the editing calls need just one test before they
// touch m_chars.
__CFString* MutableStringOf(CFTypeRef ref)
{
    __CFString* s = StringOf(ref);
    return s && s->m_mutable ? s : nullptr;
}

CFStringRef Make(std::u16string chars) { return new __CFString(std::move(chars)); }

// Simple case folding: ASCII, Latin-1, Latin Extended-A pairs, Greek and Cyrillic capitals.
char16_t FoldLower(char16_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    // 0xD7 is the multiplication sign, which sits among the Latin-1 capitals but has no lower
    // case.
    if (c <= 0xDE && c != 0xD7)
        return c + 32;
    // In this stretch capitals are even and their small letters follow directly, so 0x100 gives
    // 0x101. The next range has the capitals on odd values, then it switches back, which is why
    // the ranges cannot be merged.
    if (c >= 0x100 && c <= 0x137 && !(c & 1))
        return c + 1;
    if (c >= 0x139 && c <= 0x148 && (c & 1))
        return c + 1;
    if (c >= 0x14A && c <= 0x177 && !(c & 1))
        return c + 1;
    // The small partner of this letter lies back in Latin-1, so no offset rule covers it.
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x179 && c <= 0x17E && (c & 1))
        return c + 1;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    // These Cyrillic capitals lie 80 below their small letters, not 32: 0x401 gives 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

// Mirrors the ranges of FoldLower. One unit maps to one unit, so a letter whose capital needs two,
// such as 0xDF, stays as it is.
char16_t FoldUpper(char16_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    if (c >= 0x101 && c <= 0x137 && (c & 1))
        return c - 1;
    if (c >= 0x13A && c <= 0x148 && !(c & 1))
        return c - 1;
    if (c >= 0x14B && c <= 0x177 && (c & 1))
        return c - 1;
    if (c >= 0x17A && c <= 0x17E && !(c & 1))
        return c - 1;
    // Final sigma, 0x3C2, is left out because subtracting 32 would give 0x3A2, which is not a
    // letter.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return c - 32;
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }

// Compares a and b under the CF compare options (literal order of UTF-16 units; case folding;
// digit runs by value). Localized comparison has no locale data here and orders literally.
int CompareChars(const char16_t* a, size_t na, const char16_t* b, size_t nb, CFOptionFlags options)
{
    bool fold = options & kCFCompareCaseInsensitive;
    bool numeric = options & kCFCompareNumerically;
    size_t i = 0, j = 0;
    while (i < na && j < nb) {
        // Digit runs are compared by value without converting them, so their length cannot
        // overflow a number type. For "a2" and "a10" the runs have 1 and 2 digits, so "a2" comes
        // first, though by units '2' is above '1'.
        if (numeric && IsDigit(a[i]) && IsDigit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < na && IsDigit(a[ei]))
                ++ei;
            while (ej < nb && IsDigit(b[ej]))
                ++ej;
            size_t si = i, sj = j;
            // Leading zeros are dropped but the last digit stays, so "000" becomes "0" and not an
            // empty run.
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            // With leading zeros gone, the longer run is the larger number; runs of equal length
            // are decided by their first differing digit.
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (; si < ei; ++si, ++sj)
                if (a[si] != b[sj])
                    return a[si] < b[sj] ? -1 : 1;
            // Equal values move both sides past their whole runs, which may differ in length:
            // "007" and "7" compare as equal.
            i = ei, j = ej;
            continue;
        }
        char16_t x = fold ? FoldLower(a[i]) : a[i];
        char16_t y = fold ? FoldLower(b[j]) : b[j];
        if (x != y)
            return x < y ? -1 : 1;
        ++i, ++j;
    }
    // One side ran out while the rest matched, so the longer string sorts after its own prefix.
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    return 0;
}

// An empty needle matches at any position up to the end of hay. Folding lowers both sides, so
// neither has to be folded beforehand.
bool MatchAt(const std::u16string& hay, size_t at, const std::u16string& needle, bool fold)
{
    if (at + needle.size() > hay.size())
        return false;
    for (size_t k = 0; k < needle.size(); ++k) {
        char16_t x = hay[at + k], y = needle[k];
        if (fold ? FoldLower(x) != FoldLower(y) : x != y)
            return false;
    }
    return true;
}

bool ValidRange(const __CFString* s, CFRange r)
{
    // The location is checked first, so the subtraction cannot wrap, and no sum is formed that a
    // huge length could overflow. An empty range at the very end is valid.
    return r.location >= 0 && r.length >= 0 && size_t(r.location) <= s->m_chars.size() &&
           size_t(r.length) <= s->m_chars.size() - size_t(r.location);
}

// The length comes from strlen, so text ends at the first zero byte. ok is false for a null
// pointer as well as for bytes DecodeText refuses.
std::u16string DecodeOrEmpty(const char* cStr, CFStringEncoding encoding, bool& ok)
{
    std::u16string chars;
    ok = cStr && platform::cf::DecodeText(reinterpret_cast<const UInt8*>(cStr), std::strlen(cStr), encoding, chars);
    return chars;
}

// ---- formatting ----

void AppendUtf16AsUtf8(std::string& out, const std::u16string& chars)
{
    std::string piece;
    platform::cf::EncodeText(chars.data(), chars.size(), kCFStringEncodingUTF8, '?', piece);
    out += piece;
}

void Pad(std::string& out, const std::string& text, int width, bool left)
{
    // Width counts bytes of the UTF-8 text, as printf does for %s.
    size_t fill = width > 0 && size_t(width) > text.size() ? size_t(width) - text.size() : 0;
    if (!left)
        out.append(fill, ' ');
    out += text;
    if (left)
        out.append(fill, ' ');
}

// The type of value must agree with the conversion that ends spec, since snprintf cannot check it.
template <class T>
void AppendPrintf(std::string& out, const std::string& spec, T value)
{
    char small[128];
    int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0)
        return;
    // snprintf reports the length without the closing zero, so 127 bytes still fit here, while 128
    // need the second pass with a buffer of 129.
    if (size_t(n) < sizeof small) {
        out.append(small, size_t(n));
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    out.append(big.data(), size_t(n));
}

// Field widths and precisions past this are taken as this, so no format asks for gigabytes.
constexpr int kMaxFieldWidth = 4096;

// The printf conversions CF knows, plus %@ for CF objects. %n writes nothing.
std::string Format(const std::string& format, va_list ap)
{
    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        // Remembers where the percent sign stood, so a conversion that is cut off or unknown can
        // be copied out as written.
        size_t start = i++;
        std::string flags;
        while (i < format.size() && std::strchr("-+ #0'", format[i]))
            flags.push_back(format[i++]);
        int width = -1;
        bool left = flags.find('-') != std::string::npos;
        if (i < format.size() && format[i] == '*') {
            width = va_arg(ap, int);
            // INT_MIN has no positive counterpart in int, so it is replaced before the sign is
            // turned.
            if (width < 0)
                left = true, width = width == INT_MIN ? INT_MAX : -width;
            width = std::min(width, kMaxFieldWidth);
            ++i;
        } else {
            while (i < format.size() && IsDigit(char16_t(format[i])))
                width = (width < 0 ? 0 : width) * 10 + (format[i++] - '0'), width = std::min(width, kMaxFieldWidth);
        }
        int precision = -1;
        if (i < format.size() && format[i] == '.') {
            ++i;
            // A dot without digits means precision 0, which differs from -1, no precision at all.
            precision = 0;
            if (i < format.size() && format[i] == '*') {
                precision = std::min(va_arg(ap, int), kMaxFieldWidth);  // negative: none
                ++i;
            } else {
                while (i < format.size() && IsDigit(char16_t(format[i])))
                    precision = precision * 10 + (format[i++] - '0'), precision = std::min(precision, kMaxFieldWidth);
            }
        }
        std::string length;
        while (i < format.size() && std::strchr("hlqLzjt", format[i]))
            length.push_back(format[i++]);
        // The format ended inside a conversion: "abc %5" keeps its "%5" in the output and no value
        // is read for it.
        if (i >= format.size()) {
            out.append(format, start, std::string::npos);
            break;
        }
        char conv = format[i++];
        // The conversion is built anew with star values already written as numbers, because their
        // arguments have been taken from ap and snprintf is given just the value. "%*d" with 5 and
        // 42 becomes "%5lld" and prints 42 after three spaces. The apostrophe flag is dropped, and
        // the cases below add the length they need.
        std::string spec = "%";
        for (char f : flags)
            if (f != '\'')
                spec.push_back(f);
        if (width >= 0)
            spec += std::to_string(width);
        if (precision >= 0)
            spec += "." + std::to_string(precision);
        bool isLong = length == "l";
        bool isLongLong = length == "ll" || length == "q";
        switch (conv) {
        case '%':
            out.push_back('%');
            break;
        case '@': {
            CFTypeRef object = va_arg(ap, CFTypeRef);
            // The text comes from the object's own describe(); width applies to it but precision
            // does not.
            std::string text = object ? platform::cf::AsObject(object)->describe() : "(null)";
            Pad(out, text, width, left);
            break;
        }
        case 'd':
        case 'i': {
            // Each read must name the type the caller passed, or the arguments after it would be
            // read from the wrong place. The value is then widened to long long so that one "lld"
            // serves the signed lengths.
            long long v;
            if (isLongLong || length == "j")
                v = va_arg(ap, long long);
            else if (isLong || length == "z" || length == "t")
                v = va_arg(ap, long);
            else
                v = va_arg(ap, int);
            // Variadic calls promote short and char to int, so the value is read as int and
            // narrowed afterwards: 300 under %hhd prints 44.
            if (length == "h")
                v = short(v);
            else if (length == "hh")
                v = static_cast<signed char>(v);
            AppendPrintf(out, spec + "lld", v);
            break;
        }
        // D, U and O are the long forms of d, u and o, so they read a long even without a length
        // letter.
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'D':
        case 'U':
        case 'O': {
            unsigned long long v;
            if (isLongLong || length == "j")
                v = va_arg(ap, unsigned long long);
            else if (isLong || length == "z" || length == "t" || conv == 'D' || conv == 'U' || conv == 'O')
                v = va_arg(ap, unsigned long);
            else
                v = va_arg(ap, unsigned int);
            if (length == "h")
                v = static_cast<unsigned short>(v);
            else if (length == "hh")
                v = static_cast<unsigned char>(v);
            char base = conv == 'D' ? 'd' : conv == 'U' ? 'u' : conv == 'O' ? 'o' : conv;
            // D is signed though it was read as unsigned. Going back through long first keeps the
            // sign where long is narrower than long long, so -1 prints as -1.
            if (conv == 'D')
                AppendPrintf(out, spec + "lld", static_cast<long long>(static_cast<long>(v)));
            else
                AppendPrintf(out, spec + "ll" + base, v);
            break;
        }
        case 'c':
            AppendPrintf(out, spec + "c", va_arg(ap, int));
            break;
        case 'C': {
            // The argument is one UTF-16 unit and may take several bytes: 0xE9 becomes two bytes
            // of UTF-8, which Pad then counts.
            std::u16string one(1, char16_t(va_arg(ap, int)));
            std::string text;
            AppendUtf16AsUtf8(text, one);
            Pad(out, text, width, left);
            break;
        }
        case 's': {
            const char* s = va_arg(ap, const char*);
            AppendPrintf(out, spec + "s", s ? s : "(null)");
            break;
        }
        case 'S': {
            const UniChar* s = va_arg(ap, const UniChar*);
            std::u16string chars;
            if (s)
                for (size_t k = 0; s[k] && (precision < 0 || k < size_t(precision)); ++k)
                    chars.push_back(s[k]);
            std::string text;
            if (s)
                AppendUtf16AsUtf8(text, chars);
            else
                text = "(null)";
            Pad(out, text, width, left);
            break;
        }
        case 'p':
            AppendPrintf(out, spec + "p", va_arg(ap, void*));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            // Without L a double is read, since a float passed through variadic arguments arrives
            // as one.
            if (length == "L")
                AppendPrintf(out, spec + "L" + conv, va_arg(ap, long double));
            else
                AppendPrintf(out, spec + conv, va_arg(ap, double));
            break;
        case 'n':
            (void)va_arg(ap, void*);
            break;
        default:
            // An unknown letter is copied with its percent sign and whatever stood between, and no
            // value is read for it: "%y" stays "%y".
            out.append(format, start, i - start);
            break;
        }
    }
    return out;
}

} // namespace

// ---- the object ----

bool __CFString::equals(const Object& other) const { return m_chars == static_cast<const __CFString&>(other).m_chars; }

// Uses the units alone, as equals does, so a mutable and an immutable string with the same text
// hash alike. Editing a mutable string changes its hash.
CFHashCode __CFString::hash() const
{
    CFHashCode h = 14695981039346656037ull;
    for (char16_t c : m_chars)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// Gives the bare text without quotes. ToUTF8, %@ and the reading of format strings build on it, so
// decoration added here would show up in each of them.
std::string __CFString::describe() const
{
    std::string out;
    platform::cf::EncodeText(m_chars.data(), m_chars.size(), kCFStringEncodingUTF8, '?', out);
    return out;
}

namespace platform::cf {

// Null when the bytes are not accepted as UTF-8, so callers with text of unknown encoding must
// check the result.
CFStringRef MakeString(const std::string& utf8)
{
    std::u16string chars;
    if (!Utf8ToUtf16(utf8.data(), utf8.size(), chars))
        return nullptr;
    return Make(std::move(chars));
}

CFMutableStringRef MakeMutableString(std::u16string chars) { return new __CFString(std::move(chars), true); }

// A null reference or another type gives the same empty text as an empty string.
std::string ToUTF8(CFStringRef string)
{
    const __CFString* s = StringOf(string);
    return s ? s->describe() : std::string();
}

} // namespace platform::cf

CFStringRef __CFStringMakeConstantString(const char* cStr)
{
    // Never destroyed: constants outlive every static that holds one.
    static auto* table = new std::unordered_map<std::string, __CFString*>;
    static auto* lock = new std::mutex;
    // Held until the return, so two threads asking for the same new text cannot both create an
    // object; equal bytes give the same pointer.
    std::lock_guard<std::mutex> guard(*lock);
    auto found = table->find(cStr);
    if (found != table->end())
        return found->second;
    std::u16string chars;
    // Bytes that are not UTF-8 are read as Mac Roman, where each byte stands for one character.
    if (!platform::cf::Utf8ToUtf16(cStr, std::strlen(cStr), chars))
        platform::cf::DecodeText(reinterpret_cast<const UInt8*>(cStr), std::strlen(cStr), kCFStringEncodingMacRoman,
                                 chars);
    auto* s = new __CFString(std::move(chars));
    // The table and the callers share this object without a retain per caller, so it must be
    // immortal before its pointer is handed out.
    s->makeImmortal();
    table->emplace(cStr, s);
    return s;
}

CFTypeID CFStringGetTypeID() { return platform::cf::kStringTypeID; }
CFStringEncoding CFStringGetSystemEncoding() { return kCFStringEncodingUTF8; }
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) { return platform::cf::IsSupportedEncoding(encoding); }

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding)
{
    bool ok;
    std::u16string chars = DecodeOrEmpty(cStr, encoding, ok);
    return ok ? Make(std::move(chars)) : nullptr;
}

CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding,
                                            CFAllocatorRef contentsDeallocator)
{
    // The text is copied, so the caller's buffer is never needed again; a deallocator other
    // than kCFAllocatorNull means the buffer was handed over and is freed here.
    CFStringRef s = CFStringCreateWithCString(alloc, cStr, encoding);
    // Must follow the copy above, and it runs even when decoding failed and s is null. The buffer
    // has to come from malloc.
    if (cStr && contentsDeallocator != kCFAllocatorNull)
        std::free(const_cast<char*>(cStr));
    return s;
}

// The first byte holds the length, so the text has at most 255 bytes and may contain zeros.
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr, CFStringEncoding encoding)
{
    if (!pStr)
        return nullptr;
    std::u16string chars;
    if (!platform::cf::DecodeText(pStr + 1, pStr[0], encoding, chars))
        return nullptr;
    return Make(std::move(chars));
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean)
{
    // A null pointer is accepted only together with a count of zero, which asks for an empty
    // string.
    if (numBytes < 0 || (!bytes && numBytes))
        return nullptr;
    std::u16string chars;
    if (!platform::cf::DecodeText(bytes, size_t(numBytes), encoding, chars))
        return nullptr;
    return Make(std::move(chars));
}

// The units are taken as they are; surrogates are not checked for their partners.
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    if (numChars < 0 || (!chars && numChars))
        return nullptr;
    return Make(std::u16string(reinterpret_cast<const char16_t*>(chars), size_t(numChars)));
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString)
{
    __CFString* s = StringOf(theString);
    if (!s)
        return nullptr;
    // An immutable string can be shared, so the copy is the same object with one more retain. A
    // mutable one is duplicated, because later edits would otherwise show in the copy. The caller
    // releases once in both cases.
    if (!s->m_mutable)
        return static_cast<CFStringRef>(CFRetain(s));
    return Make(s->m_chars);
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range)
{
    __CFString* s = StringOf(str);
    if (!s || !ValidRange(s, range))
        return nullptr;
    // The cut is made by units, so a range can split a surrogate pair.
    return Make(s->m_chars.substr(size_t(range.location), size_t(range.length)));
}

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef, CFStringRef format, va_list arguments)
{
    __CFString* f = StringOf(format);
    if (!f)
        return nullptr;
    va_list copy;
    // Format consumes the list it is given; working on a copy leaves the caller's list where it
    // was.
    va_copy(copy, arguments);
    std::string text = Format(f->describe(), copy);
    va_end(copy);
    std::u16string chars;
    // The right side of || runs only when the text is not valid UTF-8, for example because %s
    // brought in other bytes. The whole text is then read as Mac Roman, not just the odd part.
    platform::cf::DecodeText(reinterpret_cast<const UInt8*>(text.data()), text.size(), kCFStringEncodingUTF8, chars) ||
        platform::cf::DecodeText(reinterpret_cast<const UInt8*>(text.data()), text.size(), kCFStringEncodingMacRoman,
                                 chars);
    return Make(std::move(chars));
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format, ...)
{
    va_list ap;
    va_start(ap, format);
    CFStringRef s = CFStringCreateWithFormatAndArguments(alloc, formatOptions, format, ap);
    va_end(ap);
    return s;
}

// Gives one piece more than there are separators: "a,,b" splits into "a", "" and "b", and an empty
// string gives one empty piece.
CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef, CFStringRef theString, CFStringRef separatorString)
{
    __CFString* s = StringOf(theString);
    __CFString* sep = StringOf(separatorString);
    if (!s || !sep)
        return nullptr;
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    size_t from = 0;
    while (true) {
        // An empty separator would be found at the same place forever, so it counts as not found
        // and the whole string becomes the single piece.
        size_t at = sep->m_chars.empty() ? std::u16string::npos : s->m_chars.find(sep->m_chars, from);
        CFStringRef piece = Make(s->m_chars.substr(from, at == std::u16string::npos ? std::u16string::npos : at - from));
        CFArrayAppendValue(array, piece);
        // The array callbacks hold their own retain, so the reference from Make is given up here.
        CFRelease(piece);
        if (at == std::u16string::npos)
            break;
        // This may equal the length when the text ends in a separator; substr accepts that and
        // gives the last, empty piece.
        from = at + sep->m_chars.size();
    }
    return array;
}

CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef, CFArrayRef theArray, CFStringRef separatorString)
{
    __CFString* sep = StringOf(separatorString);
    std::u16string out;
    CFIndex count = CFArrayGetCount(theArray);
    for (CFIndex k = 0; k < count; ++k) {
        __CFString* piece = StringOf(CFArrayGetValueAtIndex(theArray, k));
        // One element that is not a string fails the whole join. A missing separator does not: the
        // pieces are then joined directly.
        if (!piece)
            return nullptr;
        if (k && sep)
            out += sep->m_chars;
        out += piece->m_chars;
    }
    return Make(std::move(out));
}

CFIndex CFStringGetLength(CFStringRef theString)
{
    __CFString* s = StringOf(theString);
    return s ? CFIndex(s->m_chars.size()) : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx)
{
    __CFString* s = StringOf(theString);
    // The 0 for an index out of range looks the same as a stored zero unit, so callers should
    // check the length first.
    if (!s || idx < 0 || size_t(idx) >= s->m_chars.size())
        return 0;
    return s->m_chars[size_t(idx)];
}

// The buffer must hold range.length units and gets no closing zero. An invalid range leaves it
// untouched.
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer)
{
    __CFString* s = StringOf(theString);
    if (!s || !buffer || !ValidRange(s, range))
        return;
    std::copy_n(s->m_chars.begin() + range.location, range.length, buffer);
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    __CFString* s = StringOf(theString);
    if (!buffer || bufferSize <= 0)
        return false;
    // Emptied before the steps that can fail, so the buffer reads as "" after a false return.
    buffer[0] = '\0';
    std::string bytes;
    if (!s || !platform::cf::EncodeText(s->m_chars.data(), s->m_chars.size(), encoding, 0, bytes))
        return false;
    // There is no partial copy: 5 bytes of text need a bufferSize of at least 6, counting the
    // closing zero that memcpy brings along.
    if (CFIndex(bytes.size()) + 1 > bufferSize)
        return false;
    std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    return true;
}

Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    __CFString* s = StringOf(theString);
    if (!buffer || bufferSize <= 0)
        return false;
    buffer[0] = 0;
    std::string bytes;
    if (!s || !platform::cf::EncodeText(s->m_chars.data(), s->m_chars.size(), encoding, 0, bytes))
        return false;
    // The length must fit the leading byte, hence 255, and that byte takes its place in the buffer
    // as well: 10 bytes of text need 11.
    if (bytes.size() > 255 || CFIndex(bytes.size()) + 1 > bufferSize)
        return false;
    buffer[0] = UInt8(bytes.size());
    std::memcpy(buffer + 1, bytes.data(), bytes.size());
    return true;
}

// The text is stored as UTF-16, so there is no byte string to point to. Callers must be ready for
// null and copy with CFStringGetCString instead.
const char* CFStringGetCStringPtr(CFStringRef, CFStringEncoding) { return nullptr; }
ConstStringPtr CFStringGetPascalStringPtr(CFStringRef, CFStringEncoding) { return nullptr; }

// Returns the number of units converted and reports the bytes in usedBufLen. With a null buffer it
// only measures, and maxBufLen is ignored.
CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen)
{
    __CFString* s = StringOf(theString);
    CFIndex used = 0;
    CFIndex converted = 0;
    if (s && ValidRange(s, range) && platform::cf::IsSupportedEncoding(encoding)) {
        std::string bytes;
        // Only the encoding without a fixed byte order gets a mark. Its bytes count as used, but
        // it is not part of the converted units.
        if (isExternalRepresentation && encoding == kCFStringEncodingUTF16) {
            const char16_t bom = 0xFEFF;
            platform::cf::EncodeText(&bom, 1, encoding, 0, bytes);
            if (!buffer || used + CFIndex(bytes.size()) <= maxBufLen) {
                if (buffer)
                    std::memcpy(buffer, bytes.data(), bytes.size());
                used += CFIndex(bytes.size());
            }
        }
        const char16_t* chars = s->m_chars.data() + range.location;
        CFIndex k = 0;
        while (k < range.length) {
            // A surrogate pair goes to the encoder as two units, so a character is neither encoded
            // in halves nor split at the end of the buffer.
            CFIndex n = (chars[k] >= 0xD800 && chars[k] <= 0xDBFF && k + 1 < range.length) ? 2 : 1;
            if (!platform::cf::EncodeText(chars + k, size_t(n), encoding, lossByte, bytes))
                break;
            // Stops at the last whole character that fits. With room for 4 bytes, units of 1, 2
            // and 2 bytes end with 3 used and 2 converted, and the caller can go on from there.
            // The sums rely on EncodeText replacing what bytes held before.
            if (buffer && used + CFIndex(bytes.size()) > maxBufLen)
                break;
            if (buffer)
                std::memcpy(buffer + used, bytes.data(), bytes.size());
            used += CFIndex(bytes.size());
            k += n;
        }
        converted = k;
    }
    if (usedBufLen)
        *usedBufLen = used;
    return converted;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    if (encoding == kCFStringEncodingUTF8)
        return length * 3;
    if (encoding == kCFStringEncodingUTF16 || encoding == kCFStringEncodingUTF16BE || encoding == kCFStringEncodingUTF16LE)
        return length * 2;
    return length;
}

Boolean CFStringGetFileSystemRepresentation(CFStringRef string, char* buffer, CFIndex maxBufLen)
{
    return CFStringGetCString(string, buffer, maxBufLen, kCFStringEncodingUTF8);
}

// The same 3 bytes per unit plus the closing zero that CFStringGetCString writes: 5 units ask for
// 16 bytes.
CFIndex CFStringGetMaximumSizeOfFileSystemRepresentation(CFStringRef string)
{
    return CFStringGetLength(string) * 3 + 1;
}

// The range limits only a; b is compared in full. A missing string sorts before a present one, and
// two missing ones are equal.
CFComparisonResult CFStringCompareWithOptions(CFStringRef a, CFStringRef b, CFRange range, CFOptionFlags options)
{
    __CFString* x = StringOf(a);
    __CFString* y = StringOf(b);
    if (!x || !y)
        return x ? kCFCompareGreaterThan : y ? kCFCompareLessThan : kCFCompareEqualTo;
    if (!ValidRange(x, range))
        return kCFCompareLessThan;
    int r = CompareChars(x->m_chars.data() + range.location, size_t(range.length), y->m_chars.data(),
                         y->m_chars.size(), options);
    return r < 0 ? kCFCompareLessThan : r > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options)
{
    // The length of a missing string is 0, so the range is harmless and the null ordering of the
    // callee decides.
    return CFStringCompareWithOptions(a, b, CFRangeMake(0, CFStringGetLength(a)), options);
}

Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix)
{
    __CFString* s = StringOf(theString);
    __CFString* p = StringOf(prefix);
    return s && p && MatchAt(s->m_chars, 0, p->m_chars, false);
}

Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix)
{
    __CFString* s = StringOf(theString);
    __CFString* p = StringOf(suffix);
    // The sizes are compared first because the subtraction is unsigned and would wrap for a suffix
    // longer than the string.
    return s && p && p->m_chars.size() <= s->m_chars.size() &&
           MatchAt(s->m_chars, s->m_chars.size() - p->m_chars.size(), p->m_chars, false);
}

CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind, CFOptionFlags options)
{
    __CFString* s = StringOf(theString);
    __CFString* n = StringOf(stringToFind);
    // An empty search text is never found, although the prefix and suffix tests accept an empty
    // one. The size test also keeps the subtraction for last from wrapping.
    if (!s || !n || n->m_chars.empty() || n->m_chars.size() > s->m_chars.size())
        return CFRangeMake(kCFNotFound, 0);
    bool fold = options & kCFCompareCaseInsensitive;
    bool backwards = options & kCFCompareBackwards;
    bool anchored = options & kCFCompareAnchored;
    size_t last = s->m_chars.size() - n->m_chars.size();
    // Anchored looks at a single position: the start, or the end when searching backwards.
    if (anchored) {
        size_t at = backwards ? last : 0;
        return MatchAt(s->m_chars, at, n->m_chars, fold) ? CFRangeMake(CFIndex(at), CFIndex(n->m_chars.size()))
                                                         : CFRangeMake(kCFNotFound, 0);
    }
    for (size_t k = 0; k <= last; ++k) {
        // Both directions share one loop. For "bc" in "abcabc" last is 4: forwards finds it at 1,
        // backwards tries 4 first and finds it there.
        size_t at = backwards ? last - k : k;
        if (MatchAt(s->m_chars, at, n->m_chars, fold))
            return CFRangeMake(CFIndex(at), CFIndex(n->m_chars.size()));
    }
    return CFRangeMake(kCFNotFound, 0);
}

SInt32 CFStringGetIntValue(CFStringRef str)
{
    std::string text = platform::cf::ToUTF8(str);
    size_t i = text.find_first_not_of(" \t\n\r");
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Leaving early keeps long long from overflowing on long digit runs. The value is already
        // outside the SInt32 range, so the clamp gives the same limit: "99999999999" ends as
        // INT32_MAX.
        if (value > 1LL << 32)
            break;
    }
    if (negative)
        value = -value;
    return SInt32(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

double CFStringGetDoubleValue(CFStringRef str)
{
    std::string text = platform::cf::ToUTF8(str);
    size_t i = text.find_first_not_of(" \t\n\r");
    if (i == std::string::npos)
        return 0.0;
    // from_chars accepts neither leading spaces nor a plus sign, so both are skipped by hand; a
    // minus it reads itself.
    if (text[i] == '+')
        ++i;
    double value = 0.0;
    // On failure from_chars leaves value alone, so text without a number, or a number out of
    // range, gives 0.0. Anything after the number is ignored.
    std::from_chars(text.data() + i, text.data() + text.size(), value);
    return value;
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex) { return platform::cf::MakeMutableString({}); }

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef theString)
{
    __CFString* s = StringOf(theString);
    // A missing source gives an empty mutable string, where CFStringCreateCopy gives null.
    return platform::cf::MakeMutableString(s ? s->m_chars : std::u16string());
}

void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString)
{
    __CFString* s = MutableStringOf(theString);
    __CFString* a = StringOf(appendedString);
    if (s && a)
        s->m_chars += std::u16string(a->m_chars);  // copy first: a may be s itself
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding)
{
    __CFString* s = MutableStringOf(theString);
    bool ok;
    std::u16string chars = DecodeOrEmpty(cStr, encoding, ok);
    // Text that does not decode leaves the string unchanged.
    if (s && ok)
        s->m_chars += chars;
}

void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr, CFStringEncoding encoding)
{
    __CFString* s = MutableStringOf(theString);
    std::u16string chars;
    if (s && pStr && platform::cf::DecodeText(pStr + 1, pStr[0], encoding, chars))
        s->m_chars += chars;
}

void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars, CFIndex numChars)
{
    __CFString* s = MutableStringOf(theString);
    if (s && chars && numChars > 0)
        s->m_chars.append(reinterpret_cast<const char16_t*>(chars), size_t(numChars));
}

void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions, CFStringRef format, ...)
{
    va_list ap;
    va_start(ap, format);
    // The piece is finished before the target changes, so the target can safely be one of its own
    // %@ arguments.
    CFStringRef piece = CFStringCreateWithFormatAndArguments(nullptr, formatOptions, format, ap);
    va_end(ap);
    CFStringAppend(theString, piece);
    CFRelease(piece);
}

void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr)
{
    __CFString* s = MutableStringOf(str);
    __CFString* a = StringOf(insertedStr);
    // An index equal to the length appends. The temporary copy covers inserting a string into
    // itself.
    if (s && a && idx >= 0 && size_t(idx) <= s->m_chars.size())
        s->m_chars.insert(size_t(idx), std::u16string(a->m_chars));
}

void CFStringDelete(CFMutableStringRef theString, CFRange range)
{
    __CFString* s = MutableStringOf(theString);
    if (s && ValidRange(s, range))
        s->m_chars.erase(size_t(range.location), size_t(range.length));
}

void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement)
{
    __CFString* s = MutableStringOf(theString);
    __CFString* r = StringOf(replacement);
    // The replacement may differ in length from the range, and an empty range makes this an
    // insertion.
    if (s && r && ValidRange(s, range))
        s->m_chars.replace(size_t(range.location), size_t(range.length), std::u16string(r->m_chars));
}

void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement)
{
    __CFString* s = MutableStringOf(theString);
    __CFString* r = StringOf(replacement);
    if (s && r)
        s->m_chars = std::u16string(r->m_chars);
}

// Edits unit by unit in place, so the length and existing indexes stay valid. The locale argument
// has no effect.
void CFStringUppercase(CFMutableStringRef theString, const void*)
{
    if (__CFString* s = MutableStringOf(theString))
        for (char16_t& c : s->m_chars)
            c = FoldUpper(c);
}

// Uses the same table as case-insensitive comparison, so a lowered string still compares equal to
// its source under that option.
void CFStringLowercase(CFMutableStringRef theString, const void*)
{
    if (__CFString* s = MutableStringOf(theString))
        for (char16_t& c : s->m_chars)
            c = FoldLower(c);
}
