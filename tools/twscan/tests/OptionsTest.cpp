/*
 * Passes command lines, without the program's name, to ParseOptions and checks either the fields
 * it fills or the error text it leaves. The parses each start from a fresh Options, so a field not
 * named on the command line shows its default. Accepted lines come first, then a table of refused
 * ones, and the last test carries the parsed pattern on into the names of the files.
 */
#include "Options.h"

#include <gtest/gtest.h>

using namespace twscan;

namespace {

// Takes the list by value, so a test can write the words in braces at the call and ParseOptions
// still gets a named vector.
bool Parse(std::vector<std::string> args, Options& options, std::string& error)
{
    return ParseOptions(args, options, error);
}

} // namespace

TEST(TwscanOptions, ReadsAScanCommandLine)
{
    Options o;
    std::string error;
    // Has to be an ASSERT: the optionals below are dereferenced, and a failed parse could leave
    // them empty.
    ASSERT_TRUE(Parse({"-o", "out.TIF", "--resolution", "300", "--mode", "color48", "--area",
                       "0.5,1,2.25,3", "--source", "film", "--progress", "--source-name", "X"},
                      o, error))
        << error;
    // There is no --format here: the format comes from the ending, .TIF, in capitals.
    EXPECT_EQ(o.format, OutputFormat::Tiff);
    EXPECT_EQ(*o.resolution, 300);
    EXPECT_EQ(*o.mode, Mode::Color48);
    EXPECT_DOUBLE_EQ(o.area->left, 0.5);
    // The fourth number is the height itself. Were it a bottom edge, 3 with a top of 1 would give
    // 2.
    EXPECT_DOUBLE_EQ(o.area->height, 3);
    EXPECT_TRUE(*o.film);
    EXPECT_TRUE(o.progress);
    EXPECT_EQ(o.sourceName, "X");
    // No --xfer was given, so this is the default.
    EXPECT_EQ(o.xfer, Xfer::Memory);
}

// The usual Linux scanning tool's spellings: short options, millimetres, names in any case.
TEST(TwscanOptions, ReadsTheUsualScanningToolsSpellings)
{
    Options o;
    std::string error;
    ASSERT_TRUE(Parse({"-d", "Velmora 5710K", "-l", "10", "-t", "20.5", "-x", "50", "--mode",
                       "Color", "--source", "FILM", "--xfer", "Memory", "-o", "page.png"},
                      o, error))
        << error;
    EXPECT_EQ(o.sourceName, "Velmora 5710K");
    ASSERT_TRUE(o.geometry);
    // Plain equality will do here: 10, 20.5 and 50 have exact binary values.
    EXPECT_EQ(o.geometry->left, 10);
    EXPECT_EQ(o.geometry->top, 20.5);
    EXPECT_EQ(o.geometry->width, 50);
    EXPECT_FALSE(o.geometry->height) << "to the edge of the glass";
    EXPECT_EQ(*o.mode, Mode::Color);
    EXPECT_TRUE(*o.film);
    // -l, -t and -x fill geometry and leave area alone. A line that uses both forms is refused
    // with "give the area once".
    EXPECT_FALSE(o.area);

    for (const char* list : {"-L", "--list-devices", "--list"}) {
        Options listing;
        // A listing is a job of its own and needs no output name.
        EXPECT_TRUE(Parse({list}, listing, error)) << error;
        EXPECT_TRUE(listing.list) << list;
    }
    Options piped;
    EXPECT_TRUE(Parse({"-o", "-"}, piped, error)) << error;
    EXPECT_EQ(piped.format, OutputFormat::Pnm) << "standard output is PNM unless told";
    Options named;
    EXPECT_TRUE(Parse({"-o", "scan.PGM"}, named, error)) << error;
    EXPECT_EQ(named.format, OutputFormat::Pnm);
    // --format wins over the ending: scan.png is written as TIFF.
    Options forced;
    EXPECT_TRUE(Parse({"-o", "scan.png", "--format", "tiff"}, forced, error)) << error;
    EXPECT_EQ(forced.format, OutputFormat::Tiff);

    Options version;
    EXPECT_TRUE(Parse({"-V"}, version, error)) << error;
    EXPECT_TRUE(version.version);
    Options dry;
    EXPECT_TRUE(Parse({"-n", "--mode", "GRAY16"}, dry, error)) << error;
    EXPECT_TRUE(dry.dontScan);
    EXPECT_EQ(*dry.mode, Mode::Gray16);
}

// The film in the adapter, in any case; it takes the film light source with it.
TEST(TwscanOptions, ReadsTheFilmAndTakesTheFilmSourceWithIt)
{
    const struct {
        std::vector<std::string> args;
        FilmType film;
    } cases[] = {
        {{"--film", "negative"}, FilmType::ColorNegative},
        {{"--film", "Positive", "--source", "film"}, FilmType::ColorPositive},
        {{"--source", "FILM", "--film", "GRAY-NEGATIVE"}, FilmType::GrayNegative},
        {{"--film", "gray-positive"}, FilmType::GrayPositive},
    };
    for (const auto& c : cases) {
        Options o;
        std::string error;
        // The table is const, so the output name is added to a copy.
        auto args = c.args;
        args.insert(args.end(), {"-o", "frame.png"});
        ASSERT_TRUE(Parse(args, o, error)) << error;
        ASSERT_TRUE(o.filmType) << c.args[1];
        EXPECT_EQ(*o.filmType, c.film) << c.args[1];
        // The first and last cases name no --source, so film can only have been set by --film. The
        // third puts --source first, to show that the order does not matter.
        EXPECT_TRUE(o.film && *o.film) << c.args[1];
    }
    Options none;
    std::string error;
    ASSERT_TRUE(Parse({"-o", "page.png"}, none, error)) << error;
    // Both stay empty, not false, so a line that says nothing about film can be told from one that
    // makes a choice.
    EXPECT_FALSE(none.filmType);
    EXPECT_FALSE(none.film);
}

TEST(TwscanOptions, RefusesBadCommandLinesWithAReason)
{
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // Most of the lines carry a good output name, so that the error under test is the one
    // reported. "nan" is there because it compares false with every number, so a test for zero or
    // less lets it through. "dir.png/x" shows that the ending is looked for in the last part of
    // the path only. Of the widths, %5d and %010d are refused here, while %03d and %01d are
    // accepted in the batch test below.
    const Case cases[] = {
        {{}, "nothing to do"},
        {{"-o"}, "needs a value"},
        {{"-o", "x.jpg"}, "unknown output format"},
        {{"-o", "dir.png/x"}, "unknown output format"},
        {{"-o", "x.png", "--resolution", "0"}, "bad resolution"},
        {{"-o", "x.png", "--resolution", "300dpi"}, "bad resolution"},
        {{"-o", "x.png", "--resolution", "nan"}, "bad resolution"},
        {{"-o", "x.png", "--mode", "sepia"}, "bad mode"},
        {{"-o", "x.png", "--area", "1,2,3"}, "bad area"},
        {{"-o", "x.png", "--area", "1,2,0,4"}, "bad area"},
        {{"-o", "x.png", "--area", "-1,2,3,4"}, "bad area"},
        {{"-o", "x.png", "--area", "1,2,3,4,5"}, "bad area"},
        {{"-o", "x.png", "--source", "tray"}, "bad source"},
        {{"-o", "x.png", "--film", "slide"}, "bad film"},
        {{"-o", "x.png", "--film"}, "needs a value"},
        {{"-o", "x.png", "--film", "negative", "--source", "flatbed"}, "needs the film light source"},
        {{"-o", "x.png", "--xfer", "email"}, "bad transfer"},
        {{"-o", "x.png", "--xfer", "file"}, "writes PICT"},
        {{"-o", "x.pict"}, "--xfer file or --xfer native"},
        {{"--frobnicate"}, "unknown option"},
        {{"-o", "x.png", "-l", "-3"}, "bad -l"},
        {{"-o", "x.png", "-x", "0"}, "bad -x"},
        {{"-o", "x.png", "-y", "ten"}, "bad -y"},
        {{"-o", "x.png", "-t"}, "needs a value"},
        {{"-o", "x.png", "-x", "20", "--area", "0,0,1,1"}, "give the area once"},
        {{"-o", "x.png", "--format", "jpeg"}, "bad format"},
        {{"-o", "-", "--format", "tiff"}, "standard output"},
        {{"-o", "-", "--xfer", "file"}, "writes PICT"},
        {{"--batch", "page.png"}, "needs one %d"},
        {{"--batch", "p%d-%d.png"}, "needs one %d"},
        {{"--batch", "-"}, "needs one %d"},
        {{"--batch", "p%s.png"}, "bad --batch pattern"},
        {{"--batch", "p%5d.png"}, "bad --batch pattern"},
        {{"--batch", "p%010d.png"}, "bad --batch pattern"},
        {{"--batch", "p%"}, "bad --batch pattern"},
        {{"--batch", "roll%d/p.png"}, "not its folder"},
        {{"--batch", "p%d.jpg"}, "unknown output format"},
        {{"--batch", "p%d.png", "-o", "x.png"}, "not both"},
        {{"-o", "x.png", "--batch-count", "2"}, "goes with --batch"},
        {{"--batch", "p%d.png", "--batch-count", "0"}, "bad --batch-count"},
        {{"--batch", "p%d.png", "--batch-count", "2.5"}, "bad --batch-count"},
        {{"--batch"}, "needs a value"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, error)) << c.reason;
        // Looks for the reason anywhere in the message. The text around it may change, but these
        // fragments have to stay.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Each of these is enough by itself, unlike the empty command line, which is refused with
    // "nothing to do".
    for (std::vector<std::string> args : {std::vector<std::string>{"--list"},
                                          std::vector<std::string>{"--show-caps"}}) {
        Options o;
        std::string error;
        EXPECT_TRUE(Parse(args, o, error)) << error;
    }
    Options o;
    std::string error;
    // A PICT name is accepted once the transfer is native. With the default transfer, x.pict is
    // refused in the table above.
    EXPECT_TRUE(Parse({"-o", "a.pct", "--xfer", "native"}, o, error)) << error;
    EXPECT_EQ(o.format, OutputFormat::Pict);
    // The native picture is decoded: it can be written in every format.
    for (const char* name : {"a.png", "a.tif", "a.pnm", "-"}) {
        Options native;
        EXPECT_TRUE(Parse({"-o", name, "--xfer", "native"}, native, error)) << name << ": " << error;
    }
}

// The usual Linux scanning tool's --batch: a printf-like number in the file's name.
TEST(TwscanOptions, BatchPatternsNumberTheFilesFromOne)
{
    struct Case {
        std::vector<std::string> args;
        OutputFormat format;
        const char* first;
        const char* tenth;
    };
    // The joined form --batch=... is read too, and %% stands for one percent sign. %03d pads to
    // three digits, so 1 gives 001 and 10 gives 010. The bare %d has no ending to tell the format,
    // so --format names it.
    const Case cases[] = {
        {{"--batch", "out%d.png"}, OutputFormat::Png, "out1.png", "out10.png"},
        {{"--batch=scans/roll 100%%-%03d.TIF"}, OutputFormat::Tiff, "scans/roll 100%-001.TIF",
         "scans/roll 100%-010.TIF"},
        {{"--batch", "%d", "--format", "pnm", "--batch-count", "3"}, OutputFormat::Pnm, "1", "10"},
        {{"--batch", "p%01d.pict", "--xfer", "native"}, OutputFormat::Pict, "p1.pict", "p10.pict"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << c.args[0] << ": " << error;
        EXPECT_EQ(o.format, c.format) << c.first;
        // FirstOutput uses number 1, not 0. The batch field keeps the pattern unexpanded, so
        // BatchFileName can fill in a later number.
        EXPECT_EQ(FirstOutput(o), c.first);
        EXPECT_EQ(BatchFileName(o.batch, 10), c.tenth);
    }
    Options counted;
    std::string error;
    ASSERT_TRUE(Parse({"--batch", "p%d.png", "--batch-count", "3"}, counted, error)) << error;
    EXPECT_EQ(counted.batchCount, 3);
    Options all;
    ASSERT_TRUE(Parse({"--batch", "p%d.png"}, all, error)) << error;
    // -1 means no limit. A count of 0 cannot be asked for: the parser refuses it.
    EXPECT_EQ(all.batchCount, -1) << "every transfer the source has";
    // The largest unsigned 32-bit number; printed as a signed 32-bit one it would come out as -1.
    EXPECT_EQ(BatchFileName("p%d.png", 4294967295ul), "p4294967295.png");
}
