// Files the detectors cannot work with are refused whole and change nothing; the reader by
// FSSpec in a driver folder.
#include "framework/detection/CapsParameterFile.h"
#include "framework/detection/FSpFopen.h"

#include "DriverFolderFixture.h"
#include "ParameterFileSupport.h"

#include "platform/files/PosixBridge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace caps {
namespace {

using test::InstalledRecord;
using test::InstalledText;
using test::ParameterRecord;

// A row that leaves out the fourth value has last = false, so the reader meets one more line,
// Exposure = 1, after the faulty text. A row with true tests the end of the file itself.
struct RefusalCase {
    const char* text;
    CapsReadStatus status;
    const char* reasonHas; // a word of the reason
    bool last = false;     // the text ends the file (else a line of a plain key follows)
};

// Read after a whole file: none of these may change the record.
TEST(ParameterRefusal, DamagedFilesChangeNothing)
{
    // Limits are probed one step past their end: 21 sleeves where 20 are allowed, 61 against 60,
    // 13 against 12 and 4097 against 4096. Rows that expect unusable hold a well-formed number the
    // detectors cannot work with, such as a length of 0.
    const RefusalCase cases[] = {
        {"#\nSleeveNumber = 2\nSleeve.left = 1\n", CapsReadStatus::damaged, "ends inside", true},
        {"#\nFilmGuideLarge = 4\n", CapsReadStatus::damaged, "ends before", true},
        {"#\nFilmGuideLarge = 4\n", CapsReadStatus::damaged, "1 of its 4"}, // the next line is short
        {"#\nFilmGuideLarge = 4\n0a 1f\n", CapsReadStatus::damaged, "2 of its 4"},
        {"#\nScanner =\n", CapsReadStatus::damaged, "no value"},
        {"#\nMountNumber = 1\nMount.x\nMount.y = 3\n", CapsReadStatus::damaged, "Mount.x"},
        {"#\nSleeveNumber = 21\n", CapsReadStatus::damaged, "0 and 20"},
        {"#\nBlowneNumber = 100000\n", CapsReadStatus::damaged, "BlowneNumber"},
        {"#\nDebugNumber = 61\n", CapsReadStatus::damaged, "0 and 60"},
        {"#\nDebugNumber = 99999999999\n", CapsReadStatus::damaged, "DebugNumber"},
        {"#\nMountNumber = 13\n", CapsReadStatus::damaged, "0 and 12"},
        {"#\nSleeveNumber = -1\n", CapsReadStatus::damaged, "SleeveNumber"},
        {"#\nFilmGuideSleeve120 = 4097\n", CapsReadStatus::damaged, "4096"},
        {"#\nFilmGuideMount135 = -3\n", CapsReadStatus::damaged, "FilmGuideMount135"},
        {"#\nDetectLength = 0\n", CapsReadStatus::unusable, "DetectLength"},
        {"#\nDetectLength = -16\n", CapsReadStatus::unusable, "DetectLength"},
        {"#\nBlowne90.film_length = 0\n", CapsReadStatus::unusable, "Blowne90"},
        {"#\nSleeve35Full.film_length = -283\n", CapsReadStatus::unusable, "Sleeve35Full"},
        {"#\nFilmGuideNumber = 5\n", CapsReadStatus::unusable, "FilmGuideNumber"},
        {"#\nFilmGuideNumber = -1\n", CapsReadStatus::unusable, "FilmGuideNumber"},
    };
    for (const RefusalCase& c : cases) {
        ParameterRecord p = InstalledRecord();
        // 1234 differs from the 1 in the appended line, so a reader that stored values as it went
        // along would show in the byte comparison below.
        p.record->Exposure = 1234;
        // Whole copies are kept so that a change to any field is noticed, not just to the key the
        // case names.
        const CapsParameter before = *p.record;
        const CapsKeysSeen seenBefore = *p.seen;
        const CapsReadReport report = p.Read(std::string(c.text) + (c.last ? "" : "Exposure = 1\n"));
        EXPECT_EQ(report.status, c.status) << c.text;
        EXPECT_NE(std::string(report.reason).find(c.reasonHas), std::string::npos) << c.text << " -> " << report.reason;
        EXPECT_EQ(std::memcmp(&before, p.record.get(), sizeof before), 0) << c.text;
        // The keys seen are compared as well: a refused file must not count as having given its
        // keys.
        EXPECT_EQ(std::memcmp(&seenBefore, p.seen.get(), sizeof seenBefore), 0) << c.text;
    }
}

// Each case reads into a fresh ParameterRecord rather than an installed one, so no earlier file
// can supply the key that is missing.
TEST(ParameterRefusal, FirstFileMustGiveEveryKey)
{
    const std::string whole = InstalledText();
    // Cuts the first occurrence out of a copy, leaving `whole` intact for the next case. The
    // argument need not be a full line: cutting "FilmGuideLarge = " leaves the value behind
    // without its key.
    auto without = [&](const std::string& line) {
        std::string text = whole;
        const size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        text.erase(at, line.size());
        return text;
    };
    struct Case {
        std::string text;
        const char* reasonHas;
    } cases[] = {
        {"", "Debug_flag"},
        {"# nothing but a comment\n", "Debug_flag"},
        {without("EstimateNPB = 3000\n"), "EstimateNPB"},
        {without("NegaSleeveSnakesRatioY = 4.0\n"), "NegaSleeveSnakesRatioY"},
        {without("FilmGuideLarge = "), "FilmGuideLarge"},
        {whole.substr(0, whole.find("SleeveFilmguideRatio")), "SleeveFilmguideRatio"}, // cut short
    };
    for (const Case& c : cases) {
        ParameterRecord p;
        const CapsReadReport report = p.Read(c.text);
        // The cases break the text in different ways, so any status but ok will do here; the
        // reason is what ties the refusal to the expected key.
        EXPECT_NE(report.status, CapsReadStatus::ok) << c.reasonHas;
        EXPECT_NE(std::string(report.reason).find(c.reasonHas), std::string::npos) << report.reason;
        EXPECT_EQ(p.record->Scanner, 0) << c.reasonHas; // nothing kept
    }
    // A block entry that lacks one of its keys.
    std::string text = whole;
    const size_t at = text.rfind("Mount.y = 1686");
    ASSERT_NE(at, std::string::npos);
    // Seven characters are the length of "Mount.y". The value stays in place, so the line still
    // reads as a key with a value and the entry lacks only its y.
    text.replace(at, 7, "Mount.q");
    ParameterRecord p;
    const CapsReadReport report = p.Read(text);
    EXPECT_EQ(report.status, CapsReadStatus::incomplete);
    EXPECT_NE(std::string(report.reason).find("entry 4"), std::string::npos) << report.reason;
}

// A count raised in a later file needs the new entries' keys too.
TEST(ParameterRefusal, NewBlockEntriesNeedTheirKeys)
{
    ParameterRecord p = InstalledRecord();
    // Three sleeves of four keys need twelve lines, and the text gives eleven. SleeveNumber comes
    // first, so a reader that stored the count before checking the entries would leave 3 in the
    // record.
    EXPECT_EQ(p.Read("#\nSleeveNumber = 3\n"
                     "Sleeve.left = 1\nSleeve.top = 2\nSleeve.right = 3\nSleeve.bottom = 4\n"
                     "Sleeve.left = 5\nSleeve.top = 6\nSleeve.right = 7\nSleeve.bottom = 8\n"
                     "Sleeve.left = 9\nSleeve.top = 10\nSleeve.right = 11\n# no bottom\n")
                  .status,
              CapsReadStatus::incomplete);
    EXPECT_EQ(p.record->SleeveNumber, 2);
}

// CAPS2_Initialize fills the shared record `param`, so it is reset both before and after each
// test; otherwise one test's values would carry over into the next.
class DriverFolderTest : public test::DriverFolderFixture {
protected:
    void SetUp() override
    {
        ResetCapsParameters();
        test::DriverFolderFixture::SetUp();
    }
    void TearDown() override { ResetCapsParameters(); }

    void Install(const std::string& text, const char* name = "Velmora 5710K Frames.txt")
    {
        // Opening the stream this way replaces an existing file, which lets a test install a
        // second text under the same name. The temporary stream closes at the end of the
        // statement, so the file is complete before it is read.
        std::ofstream(Folder() / name, std::ios::binary) << text;
    }
};

TEST_F(DriverFolderTest, ReadsTheInstalledFileByItsSpec)
{
    Install(InstalledText());
    FSSpec spec = Spec("Velmora 5710K Frames.txt");
    // 0 means the file was accepted. The assert ends the test on a refusal, since the values below
    // would then mean nothing, and prints the reader's reason.
    ASSERT_EQ(CAPS2_Initialize(&spec), 0) << LastCapsReadReport().reason;
    EXPECT_EQ(param.Scanner, kModel5710);
    EXPECT_EQ(param.Sleeve[0].right, 227);
    EXPECT_EQ(param.Blowne120.type, kFormatBlowne120);
}

// Three further reads follow the first one: a missing file, a refused one and a short valid one.
// Each works on the record the previous call left, so their order matters.
TEST_F(DriverFolderTest, MissingOrRefusedFileKeepsTheRecord)
{
    Install(InstalledText());
    FSSpec spec = Spec("Velmora 5710K Frames.txt");
    ASSERT_EQ(CAPS2_Initialize(&spec), 0);
    // Both flags are set by hand to tell two rules apart: each call clears Debug_flag, while
    // SleeveTopShifted is left alone.
    param.Debug_flag = 1;
    param.SleeveTopShifted = 1;

    FSSpec missing = Spec("No Such Frames.txt");
    EXPECT_EQ(CAPS2_Initialize(&missing), 1);
    EXPECT_EQ(LastCapsReadReport().status, CapsReadStatus::notOpened);
    EXPECT_EQ(param.Debug_flag, 0); // cleared whether or not the file opens
    EXPECT_EQ(param.Scanner, kModel5710);

    param.Debug_flag = 1;
    // The file asks for Debug_flag = 1 and is then refused for 30 sleeves, above the limit of 20.
    // A 0 afterwards therefore shows both that the flag was cleared and that the file's own value
    // was not stored.
    Install("#\nDebug_flag = 1\nScanner = 930\nSleeveNumber = 30\n");
    EXPECT_EQ(CAPS2_Initialize(&spec), 1);
    EXPECT_EQ(LastCapsReadReport().status, CapsReadStatus::damaged);
    EXPECT_EQ(LastCapsReadReport().line, 4);
    EXPECT_EQ(param.Debug_flag, 0);
    EXPECT_EQ(param.Scanner, kModel5710);
    EXPECT_EQ(param.SleeveTopShifted, 1); // never the reader's

    // One key is enough now, because the record already holds the rest from the first file;
    // SleeveNumber keeps its 2.
    Install("#\nScanner = 930\n");
    EXPECT_EQ(CAPS2_Initialize(&spec), 0);
    EXPECT_EQ(param.Scanner, kModel930);
    EXPECT_EQ(param.SleeveNumber, 2);
}

TEST_F(DriverFolderTest, FileNamesStayInTheirFolder)
{
    Install("#\n");
    // sub/x really exists, so refusing that name cannot be put down to a file that was not found.
    std::filesystem::create_directories(Folder() / "sub");
    std::ofstream(Folder() / "sub" / "x", std::ios::binary) << "#\n";
    FSSpec spec = Spec("Velmora 5710K Frames.txt");
    std::FILE* file = FSp_fopen(&spec, "rt");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    for (const char* name : {"sub/x", "..", ".", "a:b", ""}) {
        // Starting from a copy of the spec that just opened leaves the name as the only
        // difference.
        FSSpec bad = spec;
        // The name is a length byte followed by its characters, with no terminator, so an empty
        // name is just a length of 0.
        bad.name[0] = uint8_t(std::strlen(name));
        std::memcpy(bad.name + 1, name, bad.name[0]);
        EXPECT_EQ(FSp_fopen(&bad, "rt"), nullptr) << name;
    }
    // The file name stays good here, so the refusal can only come from the folder id.
    FSSpec noFolder = spec;
    noFolder.parID = 999999;
    EXPECT_EQ(FSp_fopen(&noFolder, "rt"), nullptr);
}

} // namespace
} // namespace caps
