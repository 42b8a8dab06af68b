// The parameter file's text format, its blocks and templates, and what a second file changes.
#include "framework/detection/CapsParameterKeys.h"

#include "ParameterFileSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace caps {
namespace {

using test::InstalledRecord;
using test::InstalledText;
using test::ParameterRecord;

TEST(ParameterKeys, OneHundredSixtyKeysEachFillingItsOwnField)
{
    std::set<std::string> names;
    std::set<size_t> offsets;
    for (const ValueKey& k : CapsValueKeys()) {
        names.insert(k.name);
        EXPECT_TRUE(offsets.insert(k.offset).second) << k.name << " shares its field";
    }
    for (const BlockKeys& b : CapsBlocks()) {
        names.insert(b.countName);
        EXPECT_TRUE(offsets.insert(b.countOffset).second) << b.countName;
        for (const BlockKey& k : b.keys) {
            names.insert(k.name);
            EXPECT_TRUE(offsets.insert(k.offset).second) << k.name;
        }
    }
    for (const MapKey& k : CapsMapKeys())
        names.insert(k.name);
    EXPECT_EQ(names.size(), size_t(kCapsKeyCount));
}

TEST(ParameterFile, InstalledFileFillsTheRecord)
{
    const std::string text = InstalledText();
    ASSERT_FALSE(text.empty()) << FRAMES_FILE;
    EXPECT_EQ(text[0], '#'); // both readings of the first line agree on it
    ParameterRecord p = InstalledRecord();
    const CapsParameter& r = *p.record;
    EXPECT_EQ(r.Scanner, kModel5710);
    EXPECT_EQ(r.Debug_flag, 0);
    EXPECT_EQ(r.FilmGuideNumber, 4);
    EXPECT_EQ(r.SleeveNumber, 2);
    EXPECT_EQ(r.Sleeve[1].left, 323);
    EXPECT_EQ(r.Sleeve[1].bottom, 1875);
    EXPECT_EQ(r.MountNumber, 4);
    EXPECT_EQ(r.Mount[3].left, 267);
    EXPECT_EQ(r.Mount[3].top, 1686);
    EXPECT_EQ(r.MountSleeveSnakes.MaxDiff, 1300.0);
    EXPECT_EQ(r.DetectRatio1[1], 0.9);
    EXPECT_EQ(r.NegDividerParam.EndRatio, 0.3);
    EXPECT_EQ(r.Blowne120.film_length, 882);
    const FilmLength* lengths[] = {&r.Sleeve35Full, &r.Sleeve35Half, &r.Blowne45, &r.Blowne60,
                                   &r.Blowne70,     &r.Blowne80,     &r.Blowne90, &r.Blowne120};
    const int codes[] = {0, 9, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(lengths[i]->type, codes[i]);
        EXPECT_LT(lengths[i]->film_min_length, lengths[i]->film_length);
        EXPECT_LT(lengths[i]->film_length, lengths[i]->film_max_length);
    }
    EXPECT_EQ(r.Film4X5Length.type, 0);
    for (bool seen : p.seen->value)
        EXPECT_TRUE(seen);
}

// The templates decode (as the holder recognition decodes them) onto the 33 x 118 reduced
// preview: covered corner, open strip windows, the covered bar between the 35 mm strips.
TEST(ParameterFile, InstalledTemplatesCoverTheReducedPreview)
{
    ParameterRecord p = InstalledRecord();
    constexpr int columns = 535 / 16, rows = 1890 / 16;
    for (int t = 0; t < 4; ++t) {
        const uint8_t* runs = p.record->FilmGuideMap[t];
        int covered = 0, pixel = 0;
        std::vector<uint8_t> mask;
        for (int run = 0; pixel < columns * rows; ++run) {
            ASSERT_LT(run, kFilmGuideMapBytes) << "template " << t;
            const int length = std::max<int>(runs[run], 1);
            for (int i = 0; i < length && pixel < columns * rows; ++i, ++pixel) {
                mask.push_back(run % 2 ? 255 : 0);
                covered += run % 2 == 0;
            }
        }
        EXPECT_EQ(mask[0], 0) << t;
        // The strip holder covers least: its windows leave the bands above and below the strips
        // and the bar between them (about 180 blocks).
        EXPECT_GT(covered, 150) << t;
        EXPECT_LT(covered, columns * rows - 300) << t;
        if (t == kGuideSleeve135) {
            EXPECT_EQ(mask[size_t(60) * columns + 8], 255);  // strip 1
            EXPECT_EQ(mask[size_t(60) * columns + 26], 255); // strip 2
            EXPECT_EQ(mask[size_t(60) * columns + 17], 0);   // the bar between them
        }
    }
}

// Lines of one key and value, read after a whole file so that a short text is a second read.
struct LineCase {
    const char* text;
    int32_t scanner; // what "Scanner" then holds (the first file gave 5710)
};

TEST(ParameterFile, KeyValueLines)
{
    const LineCase cases[] = {
        {"Scanner = 930\n", 930},
        {"Scanner=930\n", 930},
        {"Scanner 930\n", 930},
        {"  Scanner\t=\t930\r\n", 930},
        {"Scanner == 930 and more\n", 930},
        {"scanner = 930\n", 5710},            // keys match with case
        {"Scanners = 930\n", 5710},           // and whole
        {"# Scanner = 930\n", 5710},          // comment
        {"Scanner = 930\nScanner = 47\n", 47}, // the later value
        {"Scanner = x93\n", 0},               // no digits: 0, as atoi
        {"Scanner = 99999999999\n", 2147483647},
        {"Scanner = -99999999999\n", -2147483647 - 1},
        {"Mount.x = 1\n", 5710},              // a block key outside its block
        {"Unknown = 1\nScanner = 6120\n", 6120},
    };
    for (const LineCase& c : cases) {
        ParameterRecord p = InstalledRecord();
        const CapsReadReport report = p.Read(c.text);
        EXPECT_EQ(report.status, CapsReadStatus::ok) << c.text << report.reason;
        EXPECT_EQ(p.record->Scanner, c.scanner) << c.text;
    }
}

TEST(ParameterFile, RealsAndTheMountsIntegerStep)
{
    ParameterRecord p = InstalledRecord();
    p.record->MountSleeveSnakes.MinDiff = 77;
    p.record->PosiSleeveSnakes.RatioX = 4.5;
    ASSERT_EQ(p.Read("#\nMountSleeveSnakesMinDiff = 1300.9\nNegDividerParamStartRatio = 0.95x\nPosiSleeveSnakesMaxDiff=1e3\n")
                  .status,
              CapsReadStatus::ok);
    EXPECT_EQ(p.record->MountSleeveSnakes.MaxDiff, 1300.0);
    EXPECT_EQ(p.record->MountSleeveSnakes.MinDiff, 77); // no key fills it
    EXPECT_EQ(p.record->NegDividerParam.StartRatio, 0.95);
    EXPECT_EQ(p.record->PosiSleeveSnakes.MaxDiff, 1000.0);
    EXPECT_EQ(p.record->PosiSleeveSnakes.RatioX, 4.5);
}

TEST(ParameterFile, DebugBlockEntriesByLineGroups)
{
    ParameterRecord p = InstalledRecord();
    const std::string text = "#\n"
                             "DebugNumber = 2\n"
                             "DebugType3 = 256\n" // entry 0: any order within its six lines
                             "DebugRect.x = 10\n"
                             "# a comment line is a line of the block\n"
                             "Scanner = 930\n" // not a key of the block: sets nothing
                             "DebugRect.b = 40\n"
                             "DebugType1 = 7\n"
                             "DebugRect.x = 110\n" // entry 1, new: all six keys
                             "DebugRect.y = 120\n"
                             "DebugRect.r = 130\n"
                             "DebugRect.b = 140\n"
                             "DebugType1 = 9\n"
                             "DebugType3 = 0\n"
                             "DebugRect.r = 30\n"; // after the block: outside it, ignored
    ASSERT_EQ(p.Read(text).status, CapsReadStatus::ok);
    const CapsParameter& r = *p.record;
    EXPECT_EQ(r.DebugNumber, 2);
    EXPECT_EQ(r.DebugRect[0].left, 10);
    EXPECT_EQ(r.DebugRect[0].top, 69); // the installed entry's, untouched
    EXPECT_EQ(r.DebugRect[0].right, 222);
    EXPECT_EQ(r.DebugRect[0].bottom, 40);
    EXPECT_EQ(r.DebugType1[0], 7);
    EXPECT_EQ(r.DebugType3[0], 256);
    EXPECT_EQ(r.DebugRect[1].left, 110);
    EXPECT_EQ(r.DebugRect[1].top, 120);
    EXPECT_EQ(r.DebugRect[1].right, 130);
    EXPECT_EQ(r.DebugRect[1].bottom, 140);
    EXPECT_EQ(r.DebugType1[1], 9);
    EXPECT_EQ(r.Scanner, kModel5710);
}

TEST(ParameterFile, TemplateBytesInHexadecimal)
{
    ParameterRecord p = InstalledRecord();
    const uint8_t fifth = p.record->FilmGuideMap[kGuideLarge][4];
    ASSERT_EQ(p.Read("#\nFilmGuideLarge = 4\n0a 1F 3 ff\nScanner = 47\n").status, CapsReadStatus::ok);
    const uint8_t* map = p.record->FilmGuideMap[kGuideLarge];
    EXPECT_EQ(map[0], 10);
    EXPECT_EQ(map[1], 31);
    EXPECT_EQ(map[2], 3);
    EXPECT_EQ(map[3], 255);
    EXPECT_EQ(map[4], fifth); // bytes past the count keep what they held
    EXPECT_EQ(p.record->Scanner, 47);
}

TEST(ParameterFile, SecondFileKeepsWhatItLeavesOut)
{
    ParameterRecord p = InstalledRecord();
    ASSERT_EQ(p.Read("# only one key\nExposure = 2\n").status, CapsReadStatus::ok);
    EXPECT_EQ(p.record->Exposure, 2);
    EXPECT_EQ(p.record->Scanner, kModel5710);
    EXPECT_EQ(p.record->EstimateWidth, 189);
    // An empty file changes nothing but the format codes.
    p.record->Blowne60.type = 99;
    ASSERT_EQ(p.Read("").status, CapsReadStatus::ok);
    EXPECT_EQ(p.record->Blowne60.type, 3);
    EXPECT_EQ(p.record->Exposure, 2);
}

// The first line is a line like the others, read with room for 4095 characters; later lines
// come in pieces of 1023.
TEST(ParameterFile, LineLimits)
{
    const std::string longComment = "#" + std::string(1022, 'x') + "Exposure = 1\n";
    {
        ParameterRecord p = InstalledRecord();
        ASSERT_EQ(p.Read("Scanner = 930\n").status, CapsReadStatus::ok);
        EXPECT_EQ(p.record->Scanner, 930);
    }
    {
        ParameterRecord p = InstalledRecord();
        ASSERT_EQ(p.Read(longComment).status, CapsReadStatus::ok);
        EXPECT_EQ(p.record->Exposure, 0); // one comment line
    }
    {
        ParameterRecord p = InstalledRecord();
        ASSERT_EQ(p.Read("#\n" + longComment).status, CapsReadStatus::ok);
        EXPECT_EQ(p.record->Exposure, 1); // its second piece is a line of its own
    }
    {
        ParameterRecord p = InstalledRecord();
        ASSERT_EQ(p.Read("Scanner = 930" + std::string(2000, ' ') + "Exposure = 1\n").status, CapsReadStatus::ok);
        EXPECT_EQ(p.record->Scanner, 930);
        EXPECT_EQ(p.record->Exposure, 0); // further tokens of a line are ignored
    }
}

} // namespace
} // namespace caps
