// The POSIX paths of items, existing or not yet, and the bound on their length.
#include "LoginItemFixture.h"

#include "platform/cf/CFOwned.h"
#include "tools/loginitem/ItemPath.h"

using namespace loginitemtest;
using platform::cf::Owned;

namespace {

std::string Text(CFStringRef string)
{
    char buffer[1024];
    return string && CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<none>";
}

class ItemPath : public LoginItemTest {
protected:
    std::string PathOf(const FSSpec& spec)
    {
        Owned<CFStringRef> path(loginitem::PathFromFSSpec(&spec));
        return Text(path.get());
    }
};

TEST_F(ItemPath, ExistingAndMissingItems)
{
    const fs::path app = MakeApp("Velmora_Quillorantine.app");
    std::ofstream(SharedLibraries() / "plain file") << "x";
    EXPECT_EQ(PathOf(SpecOf(app)), app.string());
    EXPECT_EQ(PathOf(SpecOf(SharedLibraries() / "plain file")), (SharedLibraries() / "plain file").string());
    EXPECT_EQ(PathOf(SpecOf(SharedLibraries())), SharedLibraries().string());

    // Not there yet: the folder's path and the name, from Mac Roman to UTF-8.
    FSSpec missing = SpecOf(SharedLibraries() / "later");
    const std::string macRoman = "Caf\x8E Item";
    missing.name[0] = static_cast<unsigned char>(macRoman.size());
    macRoman.copy(reinterpret_cast<char*>(missing.name + 1), macRoman.size());
    EXPECT_EQ(PathOf(missing), (SharedLibraries() / "Caf\xC3\xA9 Item").string());

    // Its folder gone as well: no path.
    const fs::path folder = SharedLibraries() / "Gone";
    fs::create_directory(folder);
    const FSSpec inGone = SpecOf(folder / "item");
    fs::remove(folder);
    EXPECT_EQ(PathOf(inGone), "<none>");
    EXPECT_EQ(loginitem::PathFromFSSpec(nullptr), nullptr);
}

TEST_F(ItemPath, PathsPastTheBufferAreRefused)
{
    // Folders deep enough that an item name of a few characters reaches the 512-byte bound.
    fs::path folder = SharedLibraries();
    while (loginitem::kMaxItemPathBytes - 1 - (folder.string().size() + 1) > 63)
        folder /= std::string(50, 'd');
    fs::create_directories(folder);
    const size_t fitting = loginitem::kMaxItemPathBytes - 1 - (folder.string().size() + 1);
    ASSERT_GE(fitting, 2u);
    const std::string longest(fitting, 'n');
    const std::string tooLong(fitting + 1, 'n');

    // Missing items: the path is put together here.
    EXPECT_EQ(PathOf(SpecOf(folder / longest)), (folder / longest).string());
    EXPECT_EQ(PathOf(SpecOf(folder / tooLong)), "<none>");
    // Existing items: the File Manager's path must fit the same buffer.
    std::ofstream(folder / longest) << "x";
    std::ofstream(folder / tooLong) << "x";
    EXPECT_EQ(PathOf(SpecOf(folder / longest)), (folder / longest).string());
    EXPECT_EQ(PathOf(SpecOf(folder / tooLong)), "<none>");
}

} // namespace
