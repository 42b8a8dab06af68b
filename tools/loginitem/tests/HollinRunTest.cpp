// Runs build/bin/Hollin in a test root and reads both login-item lists back with plistlib.
#include "LoginItemFixture.h"

#include <unistd.h>

using namespace loginitemtest;

namespace {

// The status starts at -1, which is neither of the tool's own exit codes, 0 and 1.
struct ToolRun {
    int status = -1;
    std::string messages;
};

class HollinRun : public LoginItemTest {
protected:
    // Runs the tool as a process of its own, with its messages sent to a file that is read back
    // afterwards. Each run in a test uses the same file name, so messages belong to a run only
    // because they are copied into its ToolRun.
    ToolRun RunTool()
    {
        const fs::path output = m_root.path() / "hollin-output.txt";
        ToolRun run;
        run.status = testsupport::RunProgram(HOLLIN_PROGRAM, {}, output.string());
        run.messages = ReadText(output);
        return run;
    }
    // The whole file as the reader prints it, with this one key; comparing against it also shows
    // that no other key was stored.
    std::string List(const std::string& entries) const
    {
        return "{\"AutoLaunchedApplicationDictionary\": [" + entries + "]}";
    }
};

TEST_F(HollinRun, RegistersForAllUsersAndTakesItOutOfTheUsersOwnItems)
{
    const fs::path app = MakeApp("Velmora_Quillorantine.app");
    // The Mail entry and OtherSetting must outlast the removal. The application's entry has Hide
    // false while the tool passes true, so the removal has to find it by its path.
    WriteWithPython(UserList(), "{\"AutoLaunchedApplicationDictionary\": [" + Entry("/Applications/Mail.app", false) +
                                    ", " + Entry(app.string(), false) + "], \"OtherSetting\": \"kept\"}");

    const ToolRun first = RunTool();
    EXPECT_EQ(first.status, 0) << first.messages;
    EXPECT_EQ(first.messages, "");
    // In the order the files are handed to the reader: the user's list first, then the all-users
    // list.
    const std::vector<std::string> expected{
        "{\"AutoLaunchedApplicationDictionary\": [" + Entry("/Applications/Mail.app", false) +
            "], \"OtherSetting\": \"kept\"}",
        List(Entry(app.string(), true)),
    };
    EXPECT_EQ(ReadWithPython({UserList(), AllUsersList()}), expected);

    // A second run finds everything done and changes nothing more.
    const std::string userBytes = ReadText(UserList());
    // Raw bytes are kept as well as the parsed contents, so a rewrite that changed only the file's
    // form would show too.
    const std::string allBytes = ReadText(AllUsersList());
    const ToolRun second = RunTool();
    EXPECT_EQ(second.status, 0) << second.messages;
    EXPECT_EQ(ReadText(UserList()), userBytes);
    EXPECT_EQ(ReadText(AllUsersList()), allBytes);
    EXPECT_EQ(ReadWithPython({UserList(), AllUsersList()}), expected);
}

TEST_F(HollinRun, RefusesLookAlikesLinksAndItemsOthersCanChange)
{
    const fs::path app = MakeApp("Velmora_Quillorantine.app");
    MakeApp("a_bQuillorantine.app");     // the letters in order, but not the ending
    MakeApp("X_Quillorantine.app.bak");  // the ending, then more
    MakeApp("_Quillorantine.app");       // the ending alone
    // The link leads to the good copy, so being a link is the only ground for refusing it.
    fs::create_directory_symlink(app, SharedLibraries() / "Link_Quillorantine.app");
    const fs::path shared = MakeApp("Shared_Quillorantine.app", 0775);
    const fs::path open = SharedLibraries() / "Open_Quillorantine.app";
    std::ofstream(open) << "#!/bin/sh\n";
    // The mode is set after the file is made, because the umask would otherwise take bits from it.
    // 0757 lets others write but not the group; Shared, with 0775, is the reverse case, and both
    // get the same message.
    chmod(open.c_str(), 0757);
    fs::path foreign;
    if (geteuid() == 0) {  // only root can give an item to another user
        foreign = MakeApp("Foreign_Quillorantine.app");
        // The mode stays 0755, so the owner alone is the reason for the refusal.
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    }

    const ToolRun run = RunTool();
    EXPECT_EQ(run.status, 1);
    const std::string folder = SharedLibraries().string() + "/";
    // The refusals come in the order of the names: Foreign, Link, Open, Shared. The three names
    // that do not fit add no line, since they are passed over before any check.
    std::string expected;
    if (!foreign.empty())
        expected += "Hollin: refused " + foreign.string() + ": it is owned by another user\n";
    expected += "Hollin: refused " + folder + "Link_Quillorantine.app: it is a symbolic link\n";
    expected += "Hollin: refused " + open.string() + ": it is writable by group or others\n";
    expected += "Hollin: refused " + shared.string() + ": it is writable by group or others\n";
    EXPECT_EQ(run.messages, expected);
    // The one trusted copy is registered all the same.
    EXPECT_EQ(ReadWithPython({UserList(), AllUsersList()}),
              (std::vector<std::string>{"missing", List(Entry(app.string(), true))}));
}

TEST_F(HollinRun, RefusesEveryItemOfAFolderOthersCanChange)
{
    const fs::path app = MakeApp("Velmora_Quillorantine.app");
    // The application keeps its mode of 0755 and would pass by itself; only the folder's mode
    // changes here.
    chmod(SharedLibraries().c_str(), 0777);
    const ToolRun run = RunTool();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.messages, "Hollin: refused " + app.string() + ": its folder " + SharedLibraries().string() +
                                ": it is writable by group or others\n");
    // No ByHost folder means that the refusal came before anything was written.
    EXPECT_FALSE(fs::exists(ByHost()));
}

TEST_F(HollinRun, SaysSoWhenTheListCannotBeWritten)
{
    const fs::path app = MakeApp("Velmora_Quillorantine.app");
    fs::create_directories(ByHost().parent_path());
    // A plain file stands where the ByHost folder belongs, so the all-users list has nowhere to
    // go.
    std::ofstream(ByHost()) << "not a folder";
    const ToolRun run = RunTool();
    EXPECT_EQ(run.status, 1);
    // Only the adding is reported: the user has no list here, so the removal counts as done
    // without a write.
    EXPECT_EQ(run.messages, "Hollin: could not add the all-users login item " + app.string() +
                                ": the login window's preferences could not be written\n");
}

TEST_F(HollinRun, GoesOnPastAnItemItCannotRead)
{
    // A damaged companion makes the item before the application unreadable.
    std::ofstream(SharedLibraries() / "Aaa") << "data";
    std::ofstream(SharedLibraries() / "._Aaa") << "not an AppleDouble file at all";
    const fs::path app = MakeApp("Velmora_Quillorantine.app");
    const ToolRun run = RunTool();
    EXPECT_EQ(run.status, 1);
    // Error -36 is the File Manager's ioErr. Position 1 lies within the folder's count, so the
    // error is reported and not taken for the end.
    EXPECT_EQ(run.messages, "Hollin: item 1 of " + SharedLibraries().string() + " could not be read (error -36)\n");
    // The status is 1, yet the application after the unreadable item is registered.
    EXPECT_EQ(ReadWithPython({AllUsersList()}), std::vector<std::string>{List(Entry(app.string(), true))});
}

TEST_F(HollinRun, NothingToRegisterIsNoFailure)
{
    // This removes only an empty folder, which it still is, as the test has put nothing in it.
    fs::remove(SharedLibraries());
    const ToolRun run = RunTool();
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_EQ(run.messages, "");
    EXPECT_TRUE(fs::is_directory(SharedLibraries()));  // made when missing
    // With no fitting item neither list is touched, so no preferences file comes into being.
    EXPECT_FALSE(fs::exists(ByHost()));
    EXPECT_FALSE(fs::exists(UserList()));
}

} // namespace
