// The login items of one user and host, changed in the login window's preferences and read back
// with plistlib.
#include "LoginItemFixture.h"

#include "tools/loginitem/LoginItems.h"

using namespace loginitemtest;
using loginitem::LoginItemsResult;
using loginitem::SetLoginPreferences;

namespace {

class LoginItems : public LoginItemTest {
protected:
    LoginItems() : m_app(MakeApp("Velmora_Quillorantine.app")), m_spec(SpecOf(m_app)) {}

    LoginItemsResult RemoveForUser() { return SetLoginPreferences(&m_spec, true, false, kCFPreferencesCurrentUser, kCFPreferencesAnyHost); }
    LoginItemsResult AddForAll(bool hide = true)
    {
        return SetLoginPreferences(&m_spec, hide, true, kCFPreferencesAnyUser, kCFPreferencesCurrentHost);
    }

    const fs::path m_app;
    FSSpec m_spec;
};

TEST_F(LoginItems, AddedOnceForAllUsersAndRemovedOnceFromTheUser)
{
    WriteWithPython(UserList(), "{\"AutoLaunchedApplicationDictionary\": [" + Entry("/Applications/Mail.app", false) +
                                    ", " + Entry(m_app.string(), false) + "], \"OtherSetting\": \"kept\"}");

    EXPECT_EQ(RemoveForUser(), LoginItemsResult::done);
    EXPECT_EQ(AddForAll(), LoginItemsResult::done);
    const std::vector<std::string> once{
        "{\"AutoLaunchedApplicationDictionary\": [" + Entry("/Applications/Mail.app", false) +
            "], \"OtherSetting\": \"kept\"}",
        "{\"AutoLaunchedApplicationDictionary\": [" + Entry(m_app.string(), true) + "]}",
    };
    EXPECT_EQ(ReadWithPython({UserList(), AllUsersList()}), once);

    // Present for all users, absent for the user: nothing is written again.
    const std::string userBytes = ReadText(UserList());
    const std::string allBytes = ReadText(AllUsersList());
    const auto userTime = fs::last_write_time(UserList());
    const auto allTime = fs::last_write_time(AllUsersList());
    EXPECT_EQ(RemoveForUser(), LoginItemsResult::done);
    EXPECT_EQ(AddForAll(), LoginItemsResult::done);
    EXPECT_EQ(ReadText(UserList()), userBytes);
    EXPECT_EQ(ReadText(AllUsersList()), allBytes);
    EXPECT_EQ(fs::last_write_time(UserList()), userTime);
    EXPECT_EQ(fs::last_write_time(AllUsersList()), allTime);
}

TEST_F(LoginItems, AbsentFromTheUserWritesNothing)
{
    EXPECT_EQ(RemoveForUser(), LoginItemsResult::done);
    EXPECT_FALSE(fs::exists(UserList()));
    // Not hidden: stored as false.
    EXPECT_EQ(AddForAll(false), LoginItemsResult::done);
    EXPECT_EQ(ReadWithPython({UserList(), AllUsersList()}),
              (std::vector<std::string>{"missing", "{\"AutoLaunchedApplicationDictionary\": [" +
                                                       Entry(m_app.string(), false) + "]}"}));
}

TEST_F(LoginItems, EntriesOfOtherShapesNeverMatchAndAreKept)
{
    const std::string others = "\"just a string\", {\"Path\": 5}, {\"Hide\": true}, [\"" + m_app.string() + "\"]";
    const auto list = [](const std::string& entries) {
        return "{\"AutoLaunchedApplicationDictionary\": [" + entries + "]}";
    };
    WriteWithPython(UserList(), list(others + ", " + Entry(m_app.string(), false) + ", " + Entry(m_app.string(), true)));

    // One entry naming the item goes per call, the first one; the rest stays in order.
    EXPECT_EQ(RemoveForUser(), LoginItemsResult::done);
    EXPECT_EQ(ReadWithPython({UserList()}), std::vector<std::string>{list(others + ", " + Entry(m_app.string(), true))});
    EXPECT_EQ(RemoveForUser(), LoginItemsResult::done);
    EXPECT_EQ(ReadWithPython({UserList()}), std::vector<std::string>{list(others)});
    const std::string bytes = ReadText(UserList());
    EXPECT_EQ(RemoveForUser(), LoginItemsResult::done);
    EXPECT_EQ(ReadText(UserList()), bytes);

    // None of the other shapes counts as the item: it is added after them.
    EXPECT_EQ(SetLoginPreferences(&m_spec, true, true, kCFPreferencesCurrentUser, kCFPreferencesAnyHost),
              LoginItemsResult::done);
    EXPECT_EQ(ReadWithPython({UserList()}), std::vector<std::string>{list(others + ", " + Entry(m_app.string(), true))});
}

TEST_F(LoginItems, RefusalsChangeNothing)
{
    // A stored value that is not a list is left alone.
    WriteWithPython(UserList(), "{\"AutoLaunchedApplicationDictionary\": \"not a list\"}");
    const std::string userBytes = ReadText(UserList());
    EXPECT_EQ(RemoveForUser(), LoginItemsResult::notAList);
    EXPECT_EQ(ReadText(UserList()), userBytes);

    // An item without a path: no entry without "Path" is added.
    const fs::path folder = SharedLibraries() / "Gone";
    fs::create_directory(folder);
    FSSpec gone = SpecOf(folder / "Velmora_Quillorantine.app");
    fs::remove(folder);
    EXPECT_EQ(SetLoginPreferences(&gone, true, true, kCFPreferencesAnyUser, kCFPreferencesCurrentHost),
              LoginItemsResult::noPath);
    EXPECT_EQ(SetLoginPreferences(&gone, true, false, kCFPreferencesCurrentUser, kCFPreferencesAnyHost),
              LoginItemsResult::noPath);
    EXPECT_FALSE(fs::exists(ByHost()));
    EXPECT_EQ(ReadText(UserList()), userBytes);

    // A host folder that cannot be made: the failure is told.
    fs::create_directories(ByHost().parent_path());
    std::ofstream(ByHost()) << "not a folder";
    EXPECT_EQ(AddForAll(), LoginItemsResult::notWritten);
    EXPECT_EQ(ReadText(ByHost()), "not a folder");
}

} // namespace
