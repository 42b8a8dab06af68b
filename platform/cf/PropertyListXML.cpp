// Reader and writer of XML property lists.

#include "platform/cf/PropertyListXML.h"

#include "platform/cf/CFInternal.h"
#include "platform/cf/TextEncoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace platform::cf {
namespace {

// Turns XML property lists into CF objects and back. Reading runs a recursive parser over one byte
// buffer: parseDocument reads a tag, parseValue picks the maker or container parser by its name,
// and containers call parseValue again for their items. Writing walks the object tree the same way
// and appends indented text. Both directions limit the nesting with the same constant, and any
// failure gives up the whole list. The reader also records a message with the byte position.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of the table above: 'A' is 0, 'a' is 26, '0' is 52. Other characters, '=' included,
// give -1.
int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The four whitespace characters of XML, independent of the locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && IsSpace(s[a]))
        ++a;
    // Stops at a, so text of nothing but whitespace gives an empty string.
    while (b > a && IsSpace(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// Goes through UTF-16 to reuse the shared converter. For U+1F600 the offset is 0xF600, which
// splits into 0xD83D and 0xDE00. The caller has already ruled out surrogates and values above
// 0x10FFFF.
void AppendCodePoint(std::string& out, uint32_t cp)
{
    char16_t units[2];
    size_t n = 1;
    if (cp >= 0x10000) {
        units[0] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
        units[1] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        n = 2;
    } else {
        units[0] = char16_t(cp);
    }
    std::string piece;
    Utf16ToUtf8(units, n, piece);
    out += piece;
}

// A cursor over the caller's buffer, which must outlive it and need not end in a zero byte. The
// position only moves forward, so one Reader serves one document. Parse methods return an object
// the caller owns, or null once an error has been recorded.
class Reader {
public:
    Reader(const char* text, size_t length, CFOptionFlags mutability)
        : m_p(text), m_end(text + length), m_mutability(mutability)
    {
    }

    // Accepts a value inside a plist element or a bare value as the root. Whatever was parsed is
    // released again when something unexpected follows it.
    CFPropertyListRef parseDocument()
    {
        // Steps over a UTF-8 byte order mark, which would otherwise stand where the first tag is
        // expected.
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        // The prolog form is allowed just here; declarations after the root tag are not skipped.
        if (!skipMisc(true))
            return nullptr;
        Tag tag;
        if (!readTag(tag))
            return nullptr;
        CFPropertyListRef result = nullptr;
        if (tag.name == "plist" && !tag.closing) {
            if (tag.empty)
                return fail("the plist element is empty");
            if (!skipMisc(false))
                return nullptr;
            Tag inner;
            if (!readTag(inner))
                return nullptr;
            if (inner.closing && inner.name == "plist")
                return fail("the plist element holds no value");
            result = parseValue(inner, 1);
            if (!result)
                return nullptr;
            Tag close;
            // The tests run in order. If skipping or reading failed, m_error already holds the
            // reason; if it is empty, a well-formed tag was found that is not </plist>.
            if (!skipMisc(false) || !readTag(close) || !close.closing || close.name != "plist") {
                CFRelease(result);
                return fail(m_error.empty() ? "the plist element holds more than one value" : m_error);
            }
        } else {
            result = parseValue(tag, 1);
            if (!result)
                return nullptr;
        }
        // Trailing whitespace and comments are fine; other bytes after the root make the document
        // invalid.
        if (!skipMisc(false) || m_p != m_end) {
            CFRelease(result);
            return fail(m_error.empty() ? "text after the end of the property list" : m_error);
        }
        return result;
    }

    const std::string& error() const { return m_error; }

private:
    // After a successful readTag at most one of the two flags is set.
    struct Tag {
        std::string name;
        bool closing = false;
        bool empty = false;
    };

    // What a failed step answers: false where a step answers success, null where it answers a value.
    struct Failure {
        operator bool() const { return false; }
        // Lets a method that returns an object pointer write "return fail(...)" without a cast; T
        // is deduced from the return type.
        template <class T>
        operator T*() const
        {
            return nullptr;
        }
    };

    Failure fail(const std::string& message)
    {
        // The first message wins. The innermost step fails first and knows most, so callers
        // further out can report again without hiding it.
        if (m_error.empty())
            m_error = message + " (at byte " + std::to_string(m_offsetBase()) + ")";
        return Failure{};
    }
    // Counted from the first byte of the buffer, a byte order mark included.
    size_t m_offsetBase() const { return size_t(m_p - m_start); }

    bool startsWith(const char* s) const
    {
        size_t n = std::strlen(s);
        // The remaining length is tested first, so the comparison does not read past the end.
        return size_t(m_end - m_p) >= n && std::memcmp(m_p, s, n) == 0;
    }

    bool skipPast(const char* terminator)
    {
        size_t n = std::strlen(terminator);
        for (const char* q = m_p; size_t(m_end - q) >= n; ++q)
            if (std::memcmp(q, terminator, n) == 0) {
                m_p = q + n;
                return true;
            }
        // Without a terminator the cursor goes to the end, and the error position then points
        // there.
        m_p = m_end;
        return false;
    }

    // Whitespace, comments and (in the prolog) declarations and the document type.
    bool skipMisc(bool prolog)
    {
        // Reaching the end of the text counts as success; a caller that needs another element
        // learns of it from readTag.
        while (m_p < m_end) {
            if (IsSpace(*m_p)) {
                ++m_p;
            } else if (startsWith("<!--")) {
                if (!skipPast("-->"))
                    return fail("an unterminated comment");
            } else if (prolog && startsWith("<?")) {
                if (!skipPast("?>"))
                    return fail("an unterminated declaration");
            } else if (prolog && startsWith("<!DOCTYPE")) {
                // An internal subset such as [<!ENTITY a "b">] contains '>' characters, so only
                // one outside the brackets ends the document type.
                int brackets = 0;
                for (; m_p < m_end; ++m_p) {
                    if (*m_p == '[')
                        ++brackets;
                    else if (*m_p == ']')
                        --brackets;
                    else if (*m_p == '>' && brackets <= 0)
                        break;
                }
                if (m_p == m_end)
                    return fail("an unterminated document type");
                ++m_p;
            } else {
                break;
            }
        }
        return true;
    }

    // Reads one opening, closing or self-closing tag and leaves the cursor behind its '>'.
    // Attribute values are not kept.
    bool readTag(Tag& tag)
    {
        if (m_p >= m_end || *m_p != '<')
            return fail("an element was expected");
        ++m_p;
        // Clears flags left from an earlier use of the same object.
        tag = Tag{};
        if (m_p < m_end && *m_p == '/') {
            tag.closing = true;
            ++m_p;
        }
        // The cast is needed because isalnum is undefined for negative char values.
        while (m_p < m_end && (std::isalnum(static_cast<unsigned char>(*m_p)) || *m_p == '_' || *m_p == '-'))
            tag.name.push_back(*m_p++);
        if (tag.name.empty())
            return fail("an element without a name");
        // Attributes are read past (quoted values may hold '>').
        while (m_p < m_end && *m_p != '>') {
            if (*m_p == '"' || *m_p == '\'') {
                char quote = *m_p++;
                while (m_p < m_end && *m_p != quote)
                    ++m_p;
                if (m_p == m_end)
                    return fail("an unterminated attribute");
                ++m_p;
                continue;
            }
            // Only a '/' right before '>' marks an empty element. The cursor moves onto the '>',
            // which ends the loop.
            if (*m_p == '/' && m_p + 1 < m_end && m_p[1] == '>') {
                tag.empty = true;
                ++m_p;
                continue;
            }
            if (*m_p == '<')
                return fail("a '<' inside a tag");
            ++m_p;
        }
        if (m_p == m_end)
            return fail("an unterminated tag");
        ++m_p;
        // Rejects forms like </a/>.
        if (tag.closing && tag.empty)
            return fail("a malformed closing tag");
        return true;
    }

    // The character data of an element up to its closing tag, entities and CDATA decoded.
    bool readText(const std::string& name, std::string& text)
    {
        // The closing tag is consumed as well, so the caller goes on behind the element. Bytes are
        // collected unchecked; whether they are UTF-8 is tested when a string or key is made.
        text.clear();
        while (true) {
            if (m_p >= m_end)
                return fail("the element " + name + " is not closed");
            char c = *m_p;
            if (c == '<') {
                // A comment vanishes from the text: "a<!-- x -->b" reads as "ab".
                if (startsWith("<!--")) {
                    if (!skipPast("-->"))
                        return fail("an unterminated comment");
                    continue;
                }
                if (startsWith("<![CDATA[")) {
                    // The length of the "<![CDATA[" marker.
                    m_p += 9;
                    const char* start = m_p;
                    if (!skipPast("]]>"))
                        return fail("an unterminated CDATA section");
                    // The cursor is already behind "]]>", hence the 3 taken off. Entities inside
                    // the section stay as written.
                    text.append(start, size_t(m_p - 3 - start));
                    continue;
                }
                Tag close;
                if (!readTag(close))
                    return false;
                // Leaf elements can't have children, so a tag other than the matching close is an
                // error.
                if (!close.closing || close.name != name)
                    return fail("the element " + name + " holds an element");
                return true;
            }
            if (c == '&') {
                // Looks for the ';' within 12 bytes, enough for "&#x10FFFF;", so a stray '&' is
                // not paired with a distant semicolon.
                const char* semi = static_cast<const char*>(std::memchr(m_p, ';', size_t(std::min<ptrdiff_t>(m_end - m_p, 12))));
                if (!semi)
                    return fail("a malformed entity");
                std::string entity(m_p + 1, semi);
                m_p = semi + 1;
                if (entity == "lt")
                    text.push_back('<');
                else if (entity == "gt")
                    text.push_back('>');
                else if (entity == "amp")
                    text.push_back('&');
                else if (entity == "quot")
                    text.push_back('"');
                else if (entity == "apos")
                    text.push_back('\'');
                else if (entity.size() > 1 && entity[0] == '#') {
                    uint32_t cp = 0;
                    // "&#x41;" and "&#65;" both give 'A'.
                    bool hex = entity[1] == 'x' || entity[1] == 'X';
                    const char* first = entity.data() + (hex ? 2 : 1);
                    const char* last = entity.data() + entity.size();
                    auto [ptr, ec] = std::from_chars(first, last, cp, hex ? 16 : 10);
                    // ptr != last catches leftovers as in "&#65z;". Zero, surrogates and values
                    // above 0x10FFFF are refused because they are not characters XML allows.
                    if (ec != std::errc() || ptr != last || first == last || cp == 0 || cp > 0x10FFFF ||
                        (cp >= 0xD800 && cp <= 0xDFFF))
                        return fail("a bad character reference");
                    AppendCodePoint(text, cp);
                } else {
                    return fail("an unknown entity &" + entity + ";");
                }
                continue;
            }
            text.push_back(c);
            ++m_p;
        }
    }

    // Expects the opening tag to have been read already and returns with the cursor behind the
    // element.
    CFPropertyListRef parseValue(const Tag& tag, int depth)
    {
        if (tag.closing)
            return fail("an unexpected closing tag </" + tag.name + ">");
        // Each container level is a recursive call, so the limit also bounds the use of the stack.
        if (depth > kMaxPropertyListDepth)
            return fail("the property list is nested too deeply");
        const std::string& n = tag.name;
        if (n == "dict")
            return parseDict(tag, depth);
        if (n == "array")
            return parseArray(tag, depth);
        if (n == "true" || n == "false") {
            // <true></true> is taken like <true/>, with nothing but whitespace and comments
            // inside.
            if (!tag.empty) {
                std::string text;
                if (!readText(n, text))
                    return nullptr;
                if (!Trim(text).empty())
                    return fail("text inside <" + n + ">");
            }
            // The shared constants come back without an extra reference, although callers release
            // each value; this relies on constants not being freed by a release.
            return n == "true" ? kCFBooleanTrue : kCFBooleanFalse;
        }
        std::string text;
        // An empty tag leaves the text empty: <string/> is an empty string, while <integer/> fails
        // in makeInteger.
        if (!tag.empty && !readText(n, text))
            return nullptr;
        // Strings are not trimmed, since their whitespace is content; numbers and dates are.
        if (n == "string")
            return makeString(text);
        if (n == "integer")
            return makeInteger(Trim(text));
        if (n == "real")
            return makeReal(Trim(text));
        if (n == "data")
            return makeData(text);
        if (n == "date")
            return makeDate(Trim(text));
        if (n == "key")
            return fail("a key outside a dictionary");
        return fail("an unknown element <" + n + ">");
    }

    // Collects entries in a mutable dictionary and freezes it at the end if asked to. Each early
    // return first releases what this call still holds: the dictionary, and the key once it
    // exists.
    CFPropertyListRef parseDict(const Tag& tag, int depth)
    {
        CFMutableDictionaryRef dict =
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        if (!tag.empty) {
            while (true) {
                Tag keyTag;
                if (!skipMisc(false) || !readTag(keyTag)) {
                    CFRelease(dict);
                    return nullptr;
                }
                if (keyTag.closing && keyTag.name == "dict")
                    break;
                if (keyTag.closing || keyTag.name != "key") {
                    CFRelease(dict);
                    return fail("a dictionary entry without a key");
                }
                std::string keyText;
                // An empty <key/> is accepted and stands for the empty string.
                if (!keyTag.empty && !readText("key", keyText)) {
                    CFRelease(dict);
                    return nullptr;
                }
                CFStringRef key = MakeString(keyText);
                if (!key) {
                    CFRelease(dict);
                    return fail("a key that is not UTF-8");
                }
                Tag valueTag;
                CFPropertyListRef value = nullptr;
                // A failure in any of these steps leaves value null with its message recorded, so
                // a single cleanup below serves them all.
                if (skipMisc(false) && readTag(valueTag)) {
                    if (valueTag.closing)
                        fail("the key " + keyText + " has no value");
                    else
                        value = parseValue(valueTag, depth + 1);
                }
                if (!value) {
                    CFRelease(key);
                    CFRelease(dict);
                    return nullptr;
                }
                // The type callbacks make the dictionary retain key and value, so the references
                // held here are dropped next. A repeated key replaces the earlier value.
                CFDictionarySetValue(dict, key, value);
                CFRelease(key);
                CFRelease(value);
            }
        }
        // Both mutable modes return the dictionary itself; only the immutable one pays for a copy.
        if (m_mutability == kCFPropertyListImmutable) {
            CFDictionaryRef frozen = CFDictionaryCreateCopy(nullptr, dict);
            CFRelease(dict);
            return frozen;
        }
        return dict;
    }

    // Follows parseDict in building, cleanup and freezing, and keeps the items in document order.
    CFPropertyListRef parseArray(const Tag& tag, int depth)
    {
        CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        if (!tag.empty) {
            while (true) {
                Tag item;
                if (!skipMisc(false) || !readTag(item)) {
                    CFRelease(array);
                    return nullptr;
                }
                // Any other closing tag goes on to parseValue, which reports it.
                if (item.closing && item.name == "array")
                    break;
                CFPropertyListRef value = parseValue(item, depth + 1);
                if (!value) {
                    CFRelease(array);
                    return nullptr;
                }
                CFArrayAppendValue(array, value);
                CFRelease(value);
            }
        }
        if (m_mutability == kCFPropertyListImmutable) {
            CFArrayRef frozen = CFArrayCreateCopy(nullptr, array);
            CFRelease(array);
            return frozen;
        }
        return array;
    }

    CFPropertyListRef makeString(const std::string& text)
    {
        std::u16string chars;
        if (!Utf8ToUtf16(text.data(), text.size(), chars))
            return fail("a string that is not UTF-8");
        // Strings are mutable only in the mode that covers leaves; mutable containers alone still
        // hold immutable strings.
        if (m_mutability == kCFPropertyListMutableContainersAndLeaves)
            return MakeMutableString(std::move(chars));
        return new __CFString(std::move(chars));
    }

    // Accepts a sign, then decimal or 0x digits: "-0x10" gives -16. The sign and the prefix are
    // taken off by hand because from_chars accepts neither a '+' nor "0x".
    CFPropertyListRef makeInteger(const std::string& text)
    {
        const char* first = text.data();
        const char* last = first + text.size();
        bool negative = false;
        if (first < last && (*first == '-' || *first == '+'))
            negative = *first++ == '-';
        int base = 10;
        // More than two characters are required, so a lone "0x" stays decimal, stops at the 'x'
        // and is refused.
        if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X'))
            first += 2, base = 16;
        uint64_t magnitude = 0;
        auto [ptr, ec] = std::from_chars(first, last, magnitude, base);
        // The number must use up the whole text. An unsigned target also makes from_chars refuse a
        // second sign, as in "--5".
        if (first == last || ec != std::errc() || ptr != last)
            return fail("a bad integer \"" + text.substr(0, 40) + "\"");
        SInt64 value;
        if (negative) {
            // The negative range reaches one further than the positive one, to magnitude
            // 9223372036854775808.
            if (magnitude > uint64_t(INT64_MAX) + 1)
                return fail("an integer out of range");
            // That largest magnitude has no positive SInt64 form to negate, so INT64_MIN is
            // written directly.
            value = magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -SInt64(magnitude);
        } else {
            // Values above the signed range keep their bits, as unsigned 64-bit values do in CF.
            value = SInt64(magnitude);
        }
        return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
    }

    CFPropertyListRef makeReal(const std::string& text)
    {
        double value = 0;
        std::string lower = text;
        // Lower case serves the word forms only; digits are parsed from the original text. The
        // words include the spellings WriteValue produces.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (lower == "nan")
            value = NAN;
        else if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity")
            value = INFINITY;
        else if (lower == "-inf" || lower == "-infinity")
            value = -INFINITY;
        else {
            const char* first = text.data();
            const char* last = first + text.size();
            if (first < last && *first == '+')
                ++first;
            // from_chars ignores the locale, so the decimal point is always '.'. A value out of
            // range such as "1e999" is an error, not infinity.
            auto [ptr, ec] = std::from_chars(first, last, value);
            if (first == last || ec != std::errc() || ptr != last)
                return fail("a bad real \"" + text.substr(0, 40) + "\"");
        }
        return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
    }

    // Gathers 6 bits per character and emits 3 bytes after each fourth one: "TWFu" holds 19, 22, 5
    // and 46, which make 0x4D616E. Whitespace may stand anywhere.
    CFPropertyListRef makeData(const std::string& text)
    {
        std::vector<UInt8> bytes;
        uint32_t bits = 0;
        int count = 0;
        int padding = 0;
        for (char c : text) {
            if (IsSpace(c))
                continue;
            if (c == '=') {
                ++padding;
                continue;
            }
            int v = Base64Value(c);
            // Once padding has begun, no more data may follow.
            if (v < 0 || padding)
                return fail("bad base64 in <data>");
            bits = (bits << 6) | uint32_t(v);
            if (++count == 4) {
                bytes.push_back(UInt8(bits >> 16));
                bytes.push_back(UInt8(bits >> 8));
                bytes.push_back(UInt8(bits));
                bits = 0, count = 0;
            }
        }
        // One leftover character carries 6 bits, too few for a byte. Missing '=' signs are
        // tolerated, since the leftover count already tells the length.
        if (count == 1 || padding > 2)
            return fail("bad base64 in <data>");
        // Two characters hold 12 bits, of which the low 4 are filler: "TQ" is 1232, and 1232 >> 4
        // = 77.
        if (count == 2)
            bytes.push_back(UInt8(bits >> 4));
        else if (count == 3) {
            // Three characters hold 18 bits: two bytes and 2 bits of filler.
            bytes.push_back(UInt8(bits >> 10));
            bytes.push_back(UInt8(bits >> 2));
        }
        return new __CFData(std::move(bytes), m_mutability == kCFPropertyListMutableContainersAndLeaves);
    }

    CFPropertyListRef makeDate(const std::string& text)
    {
        int y, mo, d, h, mi, s;
        char z = 0;
        int consumed = 0;
        // %n stores how far the scan came and does not count as a conversion, hence 7. Comparing
        // it with the size refuses text after the 'Z'. Second 60 allows for a leap second.
        if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &y, &mo, &d, &h, &mi, &s, &z, &consumed) != 7 ||
            z != 'Z' || size_t(consumed) != text.size() || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 ||
            s > 60 || h < 0 || mi < 0 || s < 0)
            return fail("a bad date \"" + text.substr(0, 40) + "\"");
        std::tm tm{};
        // struct tm counts years from 1900 and months from 0.
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        // timegm reads the fields as UTC, whatever the time zone of the host, and carries second
        // 60 over into the next minute.
        double unix = double(timegm(&tm));
        // Moves from the Unix epoch to the CF one: 2001-01-01T00:00:00Z gives 0.
        return CFDateCreate(nullptr, unix - kCFAbsoluteTimeIntervalSince1970);
    }

    // The next unread byte. It may equal m_end, so it is tested before each read.
    const char* m_p;
    const char* m_end;
    // Initialized from m_p, so it must stay declared after it.
    const char* m_start = m_p;
    CFOptionFlags m_mutability;
    // Empty until the first failure; parseDocument uses that to tell a syntax error from a
    // misplaced element.
    std::string m_error;
};

// ---- writer ----

void Escape(std::string& out, const std::string& text)
{
    // Going byte by byte is fine for UTF-8, whose multi-byte sequences contain no ASCII values.
    // Quotes stay as they are because the text goes into elements, not attributes.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out.push_back(c);
        }
    }
}

// Appends one value at the given tab depth and recurses for containers. It answers false for null,
// too deep nesting, a type without a property list form or a key that is not a string; out then
// holds a partial text that the caller must discard.
bool WriteValue(std::string& out, CFTypeRef value, int depth)
{
    if (!value || depth > kMaxPropertyListDepth)
        return false;
    std::string indent(size_t(depth), '\t');
    CFTypeID type = CFGetTypeID(value);
    if (type == kStringTypeID) {
        out += indent + "<string>";
        Escape(out, ToUTF8(static_cast<CFStringRef>(value)));
        out += "</string>\n";
    } else if (type == kBooleanTypeID) {
        out += indent + (CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "<true/>\n" : "<false/>\n");
    } else if (type == kNumberTypeID) {
        auto* n = Cast<__CFNumber>(value);
        if (n->m_isFloat) {
            char text[64];
            // NaN and infinities get the fixed words makeReal knows. Other values use to_chars,
            // whose shortest form reads back as the same double; it writes no terminator, so one
            // byte of the buffer is kept for it.
            if (std::isnan(n->m_double))
                std::strcpy(text, "nan");
            else if (std::isinf(n->m_double))
                std::strcpy(text, n->m_double > 0 ? "+infinity" : "-infinity");
            else
                *std::to_chars(text, text + sizeof text - 1, n->m_double).ptr = '\0';
            out += indent + "<real>" + text + "</real>\n";
        } else {
            out += indent + "<integer>" + std::to_string(n->m_int) + "</integer>\n";
        }
    } else if (type == kDateTypeID) {
        out += indent + "<date>" + AsObject(value)->describe() + "</date>\n";
    } else if (type == kDataTypeID) {
        const auto& bytes = Cast<__CFData>(value)->m_bytes;
        out += indent + "<data>\n";
        std::string line;
        // Three bytes become four characters. A single last byte 0x4D gives "TQ==": the missing
        // bytes count as zero bits, and '=' takes the place of characters without data.
        for (size_t i = 0; i < bytes.size(); i += 3) {
            uint32_t bits = uint32_t(bytes[i]) << 16;
            if (i + 1 < bytes.size())
                bits |= uint32_t(bytes[i + 1]) << 8;
            if (i + 2 < bytes.size())
                bits |= bytes[i + 2];
            line.push_back(kBase64[(bits >> 18) & 63]);
            line.push_back(kBase64[(bits >> 12) & 63]);
            line.push_back(i + 1 < bytes.size() ? kBase64[(bits >> 6) & 63] : '=');
            line.push_back(i + 2 < bytes.size() ? kBase64[bits & 63] : '=');
            // Lines break after whole groups: 68 characters are 17 groups, or 51 bytes. makeData
            // skips the breaks and tabs.
            if (line.size() >= 68) {
                out += indent + line + "\n";
                line.clear();
            }
        }
        if (!line.empty())
            out += indent + line + "\n";
        out += indent + "</data>\n";
    } else if (type == kArrayTypeID) {
        auto* a = Cast<__CFArray>(value);
        if (a->m_values.empty()) {
            out += indent + "<array/>\n";
            return true;
        }
        out += indent + "<array>\n";
        for (const void* item : a->m_values)
            if (!WriteValue(out, item, depth + 1))
                return false;
        out += indent + "</array>\n";
    } else if (type == kDictionaryTypeID) {
        auto* d = Cast<__CFDictionary>(value);
        if (d->m_table.empty()) {
            out += indent + "<dict/>\n";
            return true;
        }
        std::vector<std::pair<CFStringRef, const void*>> entries;
        for (const auto& [key, item] : d->m_table) {
            // Keys are checked before the element is opened, because a <key> can hold nothing but
            // text.
            if (CFGetTypeID(key) != kStringTypeID)
                return false;
            entries.emplace_back(static_cast<CFStringRef>(key), item);
        }
        // Sorting frees the output from the table's own order, so equal contents are written
        // alike. The entries borrow their pointers from the dictionary and need no retains.
        std::sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) {
            return CFStringCompare(x.first, y.first, 0) == kCFCompareLessThan;
        });
        out += indent + "<dict>\n";
        for (const auto& [key, item] : entries) {
            out += indent + "\t<key>";
            Escape(out, ToUTF8(key));
            out += "</key>\n";
            // The value shares the depth of its key, one tab inside the <dict>.
            if (!WriteValue(out, item, depth + 1))
                return false;
        }
        out += indent + "</dict>\n";
    } else {
        return false;
    }
    return true;
}

} // namespace

// On success the caller owns the result and error is empty; on failure the result is null and
// error holds a message. The bytes are needed only during the call, because the objects keep
// copies.
CFPropertyListRef ReadXMLPropertyList(const UInt8* bytes, size_t length, CFOptionFlags mutability, std::string& error)
{
    error.clear();
    if (!bytes || length == 0) {
        error = "no data";
        return nullptr;
    }
    Reader reader(reinterpret_cast<const char*>(bytes), length, mutability);
    CFPropertyListRef result = reader.parseDocument();
    // The general message covers a null result for which no step recorded a reason.
    if (!result)
        error = reader.error().empty() ? "not a property list" : reader.error();
    return result;
}

// Replaces the contents of out. On failure it holds the header alone, so the caller must go by the
// result and not by the text.
bool WriteXMLPropertyList(CFPropertyListRef plist, std::string& out)
{
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
          "<plist version=\"1.0\">\n";
    // Built apart from out, so a failed walk leaves no half-written values there. The top value
    // starts at depth 0 and gets no indent.
    std::string body;
    if (!WriteValue(body, plist, 0))
        return false;
    out += body + "</plist>\n";
    return true;
}

} // namespace platform::cf
