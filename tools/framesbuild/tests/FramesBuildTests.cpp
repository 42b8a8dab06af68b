// The holder templates' run lengths and the translation of the readable source.
#include "tools/framesbuild/FramesSource.h"
#include "tools/framesbuild/HolderTemplate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace framesbuild {
namespace {

// Decoding has to be told the pixel count, because the run bytes do not record where the mask
// ends. In the last check the byte 0 gives one covered pixel and the byte 2 gives two open ones.
// The three pixels left then continue the alternation as 0, 255, 0.
TEST(HolderTemplate, RunsAlternateFromCovered)
{
    // Rows (0, 0, 0), (255, 255, 0), (0, 0, 0): runs 3, 2, 4.
    const std::vector<uint8_t> mask = {0, 0, 0, 255, 255, 0, 0, 0, 0};
    std::vector<uint8_t> runs;
    std::string error;
    ASSERT_TRUE(EncodeRuns(mask, runs, error)) << error;
    EXPECT_EQ(runs, (std::vector<uint8_t>{3, 2, 4}));
    EXPECT_EQ(DecodeRuns(runs, mask.size()), mask);
    // A run byte of 0 still covers one pixel; past the runs, pixels alternate one by one.
    EXPECT_EQ(DecodeRuns({0, 2}, 6), (std::vector<uint8_t>{0, 255, 255, 0, 255, 0}));
}

// The lengths sit around the points where one more split is needed. 255 fits in one run byte, 256
// does not, 511 is still 255 + 1 + 255 with a single open pixel between, and 512 needs a second
// one.
TEST(HolderTemplate, LongCoveredRunsLeaveOneBlockUnmeasured)
{
    for (size_t covered : {255u, 256u, 300u, 511u, 512u}) {
        std::vector<uint8_t> mask(covered, 0);
        mask.insert(mask.end(), 10, 255);
        std::vector<uint8_t> runs;
        std::string error;
        ASSERT_TRUE(EncodeRuns(mask, runs, error)) << covered;
        const std::vector<uint8_t> decoded = DecodeRuns(runs, mask.size());
        size_t differences = 0;
        for (size_t i = 0; i < mask.size(); ++i) {
            if (decoded[i] != mask[i]) {
                ++differences;
                EXPECT_LT(i, covered); // only inside the covered run, never an open block
            }
        }
        // A full run of 255 and its separating pixel use up 256 covered pixels, so the integer
        // division counts the separators: 255 gives 0, 300 and 511 give 1, and 512 gives 2.
        EXPECT_EQ(differences, covered / 256) << covered;
        // A run byte of 0 decodes to one pixel but adds nothing to this sum, so the sum would fall
        // short of the mask if a run were written that way.
        size_t sum = 0;
        for (uint8_t r : runs)
            sum += r;
        EXPECT_EQ(sum, mask.size()) << covered;
    }
}

// Three separate grounds for refusal: a mask that starts open, an open run too long for one byte,
// and too many run bytes.
TEST(HolderTemplate, RefusedMasks)
{
    std::vector<uint8_t> runs;
    std::string error;
    EXPECT_FALSE(EncodeRuns({255, 0}, runs, error)); // the corner open
    EXPECT_NE(error.find("corner"), std::string::npos);
    // One covered pixel and then 256 open ones, one more than a byte can hold. Splitting the run
    // would mark an open block as covered, so the mask is refused instead.
    std::vector<uint8_t> wide(1, 0);
    wide.insert(wide.end(), 256, 255);
    EXPECT_FALSE(EncodeRuns(wide, runs, error));
    // Pixels that alternate singly need one byte each, so 5000 pixels would take 5000 bytes,
    // beyond the limit of 4096 that the message has to name.
    std::vector<uint8_t> busy(5000);
    for (size_t i = 0; i < busy.size(); ++i)
        busy[i] = i % 2 ? 255 : 0;
    EXPECT_FALSE(EncodeRuns(busy, runs, error));
    EXPECT_NE(error.find("4096"), std::string::npos);
}

// The window lies wholly inside the second block, columns 16 to 31, so without a margin that block
// alone is open. With the margin, the first block ends at column 15 and the third starts at column
// 32, each 5 pixels from the window's nearest column. The fourth starts at 48 and stays covered,
// as does the third row, which starts at 32.
TEST(HolderTemplate, BlocksNearAWindowAreOpen)
{
    // A 64 x 32 preview: 4 x 2 blocks; one window over columns 20 to 27 of the top row.
    const std::vector<uint8_t> exact = HolderMask(64, 32, 0, {{20, 0, 28, 16}});
    EXPECT_EQ(exact, (std::vector<uint8_t>{0, 255, 0, 0, 0, 0, 0, 0}));
    // With a margin of 5 the blocks within 5 pixels count as open too, across and down.
    const std::vector<uint8_t> margin = HolderMask(64, 48, 5, {{20, 0, 28, 16}});
    EXPECT_EQ(margin, (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0}));
    EXPECT_EQ(HolderMask(70, 40, 0, {}).size(), 4u * 2u); // remainders dropped
}

// Returns the translation, or an empty string when the source is refused. The problem text reaches
// the caller only on refusal and only if a pointer was given; after a success the caller's string
// is left as it was.
std::string Translate(const std::string& source, std::string* error = nullptr)
{
    std::string output, problem;
    if (!TranslateSource(source, output, problem)) {
        if (error)
            *error = problem;
        return "";
    }
    return output;
}

// The window is the one of the mask test above, so the mask is 0, 255, 0, 0, 0, 0, 0, 0 and its
// runs are 1, 1 and 6. The key's line carries the number of run bytes, 3, and the bytes follow in
// hexadecimal.
TEST(FramesSource, CommentsBlocksAndTemplates)
{
    const std::string source = "# header\n"
                               "\n"
                               "Scanner = 5710   # why\n"
                               "MountNumber = 1\n"
                               "# inside a block: dropped\n"
                               "    Mount.x = 3\n"
                               "Mount.y=4\n"
                               "Preview 64 32\n"
                               "Template FilmGuideLarge\n"
                               "    # a window\n"
                               "    Open 20 0 28 16\n"
                               "End\n";
    std::string error;
    EXPECT_EQ(Translate(source, &error), "# header\n"
                                         "\n"
                                         "Scanner = 5710\n"
                                         "MountNumber = 1\n"
                                         "Mount.x = 3\n"
                                         "Mount.y = 4\n"
                                         "FilmGuideLarge = 3\n"
                                         "01 01 06\n")
        << error;
}

TEST(FramesSource, MistakesNameTheirLine)
{
    struct Case {
        const char* source;
        const char* says;
    } cases[] = {
        {"# h\nScaner = 5710\n", "line 2: \"Scaner\" is not a key"},
        {"# h\nScanner\n", "line 2: \"Scanner\" is not a key and a value"},
        {"# h\nSleeveNumber = 1\nSleeve.left = 1\nMount.x = 2\n", "line 4: \"Mount.x = 2\" is not a line of the block"},
        {"# h\nSleeveNumber = 1\nSleeve.left = 1\n", "lacks 3 lines"},
        {"# h\nSleeveNumber = 21\n", "between 0 and 20"},
        {"# h\nTemplate FilmGuideLarge\n", "Preview must come"},
        {"# h\nPreview 64 32\nTemplate FilmGuideLarge\nOpen 1 2 3 4\n", "has no End"},
        {"# h\nPreview 64 32\nTemplate Scanner\n", "one of the four template keys"},
        {"# h\nPreview 64 32\nTemplate FilmGuideLarge\nOpen 5 5 1 1\nEnd\n", "Open takes"},
        {"# h\nPreview 64 32\nTemplate FilmGuideLarge\nOpen 0 0 64 32\nEnd\n", "corner"},
        {"Scanner = 5710\n", "start with a comment"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Translate(c.source, &error), "") << c.source;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.source << " -> " << error;
    }
}

// The installed file is the translation of the source the build read.
TEST(FramesSource, InstalledFileIsTheSourcesTranslation)
{
    // Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
    // cannot be opened reads as an empty string.
    auto read = [](const char* path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string source = read(FRAMES_SOURCE);
    // A refused translation and an unreadable installed file both come out empty and would compare
    // equal, so an unreadable source has to stop the test here.
    ASSERT_FALSE(source.empty());
    std::string error;
    EXPECT_EQ(Translate(source, &error), read(FRAMES_FILE)) << error;
}

} // namespace
} // namespace framesbuild
