// Helpers for the Resource Manager tests: resource files made from records, read back raw.
#pragma once

#include "platform/core/MacMemory.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "platform/resources/ResourceFork.h"

#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace restest {

using platform::resources::ResourceForkImage;
using platform::resources::ResourceRecord;

// A null name leaves the record unnamed, while "" makes it named with an empty name.
inline ResourceRecord Record(ResType type, SInt16 id, const std::string& data, const char* name = nullptr)
{
    ResourceRecord r;
    r.type = type;
    r.id = id;
    r.data.assign(data.begin(), data.end());
    if (name) {
        r.hasName = true;
        r.name = name;
    }
    return r;
}

// Uses EXPECT because ASSERT cannot return from a function with a result; on an error the test is
// marked failed and goes on with whatever was produced.
inline std::vector<UInt8> Bytes(const ResourceForkImage& image)
{
    std::vector<UInt8> bytes;
    EXPECT_EQ(platform::resources::SerializeResourceFork(image, bytes), noErr);
    return bytes;
}

// The stream is a temporary, so it is flushed and closed before the function returns and the file
// can be opened at once.
inline void WriteFile(const std::string& path, const std::vector<UInt8>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reads raw characters, skipping no whitespace; a file that cannot be opened gives an empty
// vector.
inline std::vector<UInt8> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string Text(Handle h)
{
    if (!h || !*h)
        return "<none>";
    return std::string(*h, size_t(GetHandleSize(h)));
}

// The length comes from s[0], so zero bytes inside the text survive and no terminator is needed.
inline std::string Pascal(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The block holds exactly the text, without a terminator; the caller owns the handle.
inline Handle NewHandleWith(const std::string& text)
{
    Handle h = NewHandle(Size(text.size()));
    std::memcpy(*h, text.data(), text.size());
    return h;
}

// A temporary folder; every test closes the files it opened, and this checks it did.
class ResourceTest : public ::testing::Test {
protected:
    std::string file(const std::string& name, const ResourceForkImage& image)
    {
        std::string path = (m_root.path() / name).string();
        WriteFile(path, Bytes(image));
        return path;
    }
    std::string path(const std::string& name) const { return (m_root.path() / name).string(); }
    void TearDown() override
    {
        SInt16 top = -1;
        GetTopResourceFile(&top);
        EXPECT_EQ(top, kSystemResFile) << "a test left a resource file open";
    }

    // Google Test makes a new fixture object for each test, so files of the same name in two tests
    // do not meet.
    testsupport::TempRoot m_root;
};

} // namespace restest
