// The block selection's settings files: the threshold file and its user override, the
// binarisation file, as the build makes them and as damaged or short files come.
#include "FrameworkResources.h"
#include "framework/engine/CCommonRoutine.h"
#include "framework/twain/CIop.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// Stands in for the source controller, whose presence makes the driver's own folder.
class SettingsTestController : public CIop {
public:
    SettingsTestController() : CIop(nullptr) {}
    bool IsDsEvent(EventRecord*) override { return false; }
    void ProcessNextEvent(EventRecord*) override {}
    OSErr GetFolderMdata(SInt16*, SInt32*) override { return fnfErr; }
};

class SettingsFilesTest : public ::testing::Test {
protected:
    fs::path LocalFolder() const { return m_root.root() / "Library/Preferences/Velmora 5710K"; }
    fs::path UserFolder() const { return m_root.home() / "Library/Preferences/Velmora 5710K"; }
    static void Write(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Lines joined by carriage returns, one after each.
    static std::string Lines(std::initializer_list<const char*> values)
    {
        std::string text;
        for (const char* v : values)
            text += std::string(v) + "\r";
        return text;
    }

    testsupport::TempRoot m_root;
    SettingsTestController m_controller;
};

TEST_F(SettingsFilesTest, InstalledFilesReadWhole)
{
    fs::create_directories(LocalFolder());
    fs::copy_file(THRESHOLD_FILE, LocalFolder() / "Velmora Threshold.txt");
    fs::copy_file(BINARIZE_FILE, LocalFolder() / "Velmora Binarize.txt");
    STHRESHOLD_DATA thresholds;
    std::memset(&thresholds, 0xAA, sizeof thresholds);
    ASSERT_EQ(GetFileThreshold(thresholds), noErr);
    const uint8_t levels[12] = {0, 0, 128, 128, 128, 128, 128, 128, 128, 96, 96, 0};
    EXPECT_EQ(std::memcmp(thresholds.values, levels, 12), 0);

    SBinalizeThrData binarize;
    ASSERT_EQ(GetBinalizeData(binarize), noErr);
    const int32_t expected[9] = {12, 8, 24, 170, 100, 6, 6, 4, 4};
    EXPECT_EQ(std::memcmp(binarize.values, expected, sizeof expected), 0);

    // The user's template holds the installed values: copying it in changes nothing.
    fs::create_directories(UserFolder());
    fs::copy_file(THRESHOLD_USER_FILE, UserFolder() / "Velmora Threshold User.txt");
    STHRESHOLD_DATA overridden;
    ASSERT_EQ(GetFileThreshold(overridden), noErr);
    EXPECT_EQ(std::memcmp(overridden.values, levels, 12), 0);
}

TEST_F(SettingsFilesTest, TheOverrideReplacesValuesThreeToSix)
{
    Write(LocalFolder() / "Velmora Threshold.txt",
          Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    STHRESHOLD_DATA data;
    ASSERT_EQ(GetFileThreshold(data), noErr);
    EXPECT_EQ(data.values[2], 3);
    Write(UserFolder() / "Velmora Threshold User.txt", Lines({"30", "40", "50", "60"}));
    ASSERT_EQ(GetFileThreshold(data), noErr);
    const uint8_t expected[12] = {1, 2, 30, 40, 50, 60, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(std::memcmp(data.values, expected, 12), 0);

    // A damaged override keeps what it replaced before the damage and is otherwise ignored.
    Write(UserFolder() / "Velmora Threshold User.txt", Lines({"31", "41", "-1", "61"}));
    ASSERT_EQ(GetFileThreshold(data), noErr);
    const uint8_t partly[12] = {1, 2, 31, 41, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(std::memcmp(data.values, partly, 12), 0);
    // An override in the local domain is not the user's.
    fs::remove(UserFolder() / "Velmora Threshold User.txt");
    Write(LocalFolder() / "Velmora Threshold User.txt", Lines({"99", "99", "99", "99"}));
    ASSERT_EQ(GetFileThreshold(data), noErr);
    EXPECT_EQ(data.values[2], 3);
}

TEST_F(SettingsFilesTest, InstalledFilesComeFromTheLocalFolder)
{
    Write(UserFolder() / "Velmora Binarize.txt", Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    Write(LocalFolder() / "Velmora Binarize.txt", Lines({"9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    SBinalizeThrData data;
    ASSERT_EQ(GetBinalizeData(data), noErr);
    EXPECT_EQ(data.values[0], 9);
    // The user's folder serves only where the local one cannot be used, not for a missing file.
    fs::remove(LocalFolder() / "Velmora Binarize.txt");
    EXPECT_EQ(GetBinalizeData(data), fnfErr);
}

TEST_F(SettingsFilesTest, LastLineWithoutCarriageReturnAndLevelsAboveAByte)
{
    Write(LocalFolder() / "Velmora Threshold.txt",
          "1\r2\r300\r4\r5\r6\r7\r8\r9\r10\r11\r-2");
    STHRESHOLD_DATA data;
    ASSERT_EQ(GetFileThreshold(data), noErr);
    EXPECT_EQ(data.values[2], 300 & 0xFF);
    EXPECT_EQ(data.values[11], uint8_t(-2));
    Write(LocalFolder() / "Velmora Binarize.txt", "-5\r2\r3\r4\r5\r6\r7\r8\r2147483647");
    SBinalizeThrData binarize;
    ASSERT_EQ(GetBinalizeData(binarize), noErr);
    EXPECT_EQ(binarize.values[0], -5);
    EXPECT_EQ(binarize.values[8], 2147483647);
}

TEST_F(SettingsFilesTest, FailuresKeepTheValuesReadSoFar)
{
    STHRESHOLD_DATA data;
    std::memset(&data, 0xAA, sizeof data);
    // Missing: the file system's error, the record zero-filled.
    EXPECT_EQ(GetFileThreshold(data), fnfErr);
    EXPECT_EQ(data.values[0], 0);
    SBinalizeThrData binarize;
    EXPECT_EQ(GetBinalizeData(binarize), fnfErr);

    struct Case {
        const char* what;
        std::string text;
        int read; // values before the failure
    };
    const Case cases[] = {
        {"a -1 line", Lines({"1", "2", "3", "-1", "5", "6", "7", "8", "9", "10", "11", "12"}), 3},
        {"eleven lines", Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}), 11},
        {"an empty file", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(LocalFolder() / "Velmora Threshold.txt", c.text);
        std::memset(&data, 0xAA, sizeof data);
        EXPECT_EQ(GetFileThreshold(data), fnfErr);
        // The values before the failure as read (1, 2, 3 ...), the rest zero.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(data.values[i], i < c.read ? i + 1 : 0) << i;
    }
    // Lines ended by line feeds are one line: one value, then none.
    Write(LocalFolder() / "Velmora Threshold.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n");
    EXPECT_EQ(GetFileThreshold(data), fnfErr);
    EXPECT_EQ(data.values[1], 0);
}

TEST_F(SettingsFilesTest, OnlyTheFirst255CharactersAreRead)
{
    // Eleven values, then padding zeros that push the twelfth past the 255th character.
    std::string text = Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    text += std::string(255 - text.size() - 2, '0') + "11\r12\r";
    ASSERT_GT(text.size(), 255u);
    Write(LocalFolder() / "Velmora Threshold.txt", text);
    STHRESHOLD_DATA data;
    EXPECT_EQ(GetFileThreshold(data), fnfErr);
    EXPECT_EQ(data.values[10], 11);
    EXPECT_EQ(data.values[11], 0);

    // The same values within the 255 characters, and any length after them, read whole.
    text = Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}) + std::string(100000, 'x');
    Write(LocalFolder() / "Velmora Threshold.txt", text);
    ASSERT_EQ(GetFileThreshold(data), noErr);
    EXPECT_EQ(data.values[11], 12);
}

TEST(GetStrToValueTest, LinesAndTheEndOfTheText)
{
    char text[] = "12\r-7\r\r42";
    char* cursor = text;
    EXPECT_EQ(GetStrToValue(cursor), 12);
    EXPECT_EQ(GetStrToValue(cursor), -7);
    EXPECT_EQ(GetStrToValue(cursor), 0); // an empty line inside the text
    EXPECT_EQ(GetStrToValue(cursor), 42);
    EXPECT_EQ(cursor, nullptr);
    try {
        GetStrToValue(cursor);
        FAIL() << "a missing line reads";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), fnfErr);
    }
    char minusOne[] = "-1\r5";
    cursor = minusOne;
    EXPECT_THROW(GetStrToValue(cursor), LException);
}

} // namespace
