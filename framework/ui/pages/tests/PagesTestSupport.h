// What the item tests share: a language word of one's own put on top of the framework's
// resource file (FrameworkResources, the item names), and the items ended after each test.
#pragma once

#include "FrameworkResources.h"
#include "framework/ui/pages/CSimItem.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "platform/resources/ResourceFork.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace pagestest {

// A resource file holding only STR# 17000 with the word, on top of the chain while it lives.
class StLanguage {
public:
    explicit StLanguage(const std::string& inWord) : m_saved(CurResFile())
    {
        platform::resources::ResourceRecord list;
        list.type = 'STR#';
        list.id = 17000;
        list.data = {0, 1, UInt8(inWord.size())};
        list.data.insert(list.data.end(), inWord.begin(), inWord.end());
        platform::resources::ResourceForkImage image;
        image.resources.push_back(list);
        std::vector<UInt8> bytes;
        EXPECT_EQ(platform::resources::SerializeResourceFork(image, bytes), noErr);
        static int sCount = 0;
        m_path = std::filesystem::temp_directory_path() /
                 ("velmora-language-" + std::to_string(getpid()) + "-" + std::to_string(++sCount) + ".rsrc");
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        m_ref = OpenResourceFileAtPath(m_path.string(), fsRdPerm);
        EXPECT_NE(m_ref, -1);
    }
    ~StLanguage()
    {
        if (m_ref != -1)
            CloseResFile(m_ref);
        UseResFile(m_saved);
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    StLanguage(const StLanguage&) = delete;
    StLanguage& operator=(const StLanguage&) = delete;

private:
    std::filesystem::path m_path;
    SInt16 m_saved;
    SInt16 m_ref = -1;
};

class ItemTest : public ::testing::Test {
protected:
    void TearDown() override { CSimItem::Release(); }
};

inline std::string Text(const unsigned char* inPascal) { return std::string(inPascal + 1, inPascal + 1 + inPascal[0]); }

inline std::string NameOf(const CSimItem* inItem)
{
    Str255 name = {0};
    inItem->GetItemName(name);
    return Text(name);
}

// The names of an item's sub-items, in order.
inline std::vector<std::string> SubNames(const CSimItem* inItem)
{
    std::vector<std::string> names;
    for (UInt32 i = 1; i <= inItem->GetSubItemCount(); ++i)
        names.push_back(NameOf((*inItem->GetSubItems())[ArrayIndexT(i)]));
    return names;
}

}  // namespace pagestest
