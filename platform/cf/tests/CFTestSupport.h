// Small helpers for the CF tests.
#pragma once

#include "platform/cf/CoreFoundation.h"

#include <string>

namespace cftest {

// Owns one CF reference for the length of a test.
template <class Ref>
class CF {
public:
    // Takes over the caller's reference without retaining. Pass results of Create or Copy calls;
    // one from a Get call would be released once too often.
    explicit CF(Ref ref = nullptr) : m_ref(ref) {}
    ~CF()
    {
        if (m_ref)
            CFRelease(m_ref);
    }
    // A copied guard would release the same reference twice.
    CF(const CF&) = delete;
    CF& operator=(const CF&) = delete;
    Ref get() const { return m_ref; }
    operator Ref() const { return m_ref; }
    explicit operator bool() const { return m_ref != nullptr; }

private:
    Ref m_ref;
};

inline CFStringRef Str(const std::string& utf8)
{
    return CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8);
}

inline std::string Utf8(CFTypeRef string)
{
    if (!string || CFGetTypeID(string) != CFStringGetTypeID())
        return "<not a string>";
    auto s = static_cast<CFStringRef>(string);
    // Three bytes per UTF-16 unit are enough: the euro sign needs 3 for one unit, a surrogate pair
    // 4 for two. The extra byte is for the NUL.
    std::string buffer(size_t(CFStringGetLength(s)) * 3 + 1, '\0');
    if (!CFStringGetCString(s, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8))
        return "<no UTF-8>";
    return buffer.c_str();
}

inline std::u16string Chars(CFStringRef s)
{
    std::u16string chars(size_t(CFStringGetLength(s)), u'\0');
    CFStringGetCharacters(s, CFRangeMake(0, CFStringGetLength(s)), reinterpret_cast<UniChar*>(chars.data()));
    return chars;
}

} // namespace cftest
