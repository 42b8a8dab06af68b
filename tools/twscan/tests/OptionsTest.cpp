#include "Options.h"

#include <gtest/gtest.h>

using namespace twscan;

namespace {

bool Parse(std::vector<std::string> args, Options& options, std::string& error)
{
    return ParseOptions(args, options, error);
}

} // namespace

TEST(TwscanOptions, ReadsAScanCommandLine)
{
    Options o;
    std::string error;
    ASSERT_TRUE(Parse({"-o", "out.TIF", "--resolution", "300", "--mode", "color48", "--area",
                       "0.5,1,2.25,3", "--source", "film", "--progress", "--source-name", "X"},
                      o, error))
        << error;
    EXPECT_EQ(o.format, OutputFormat::Tiff);
    EXPECT_EQ(*o.resolution, 300);
    EXPECT_EQ(*o.mode, Mode::Color48);
    EXPECT_DOUBLE_EQ(o.area->left, 0.5);
    EXPECT_DOUBLE_EQ(o.area->height, 3);
    EXPECT_TRUE(*o.film);
    EXPECT_TRUE(o.progress);
    EXPECT_EQ(o.sourceName, "X");
    EXPECT_EQ(o.xfer, Xfer::Memory);
}

TEST(TwscanOptions, RefusesBadCommandLinesWithAReason)
{
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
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
        {{"-o", "x.png", "--xfer", "email"}, "bad transfer"},
        {{"-o", "x.png", "--xfer", "file"}, "writes PICT"},
        {{"-o", "x.png", "--xfer", "native"}, "no PICT decoder"},
        {{"-o", "x.pict"}, "--xfer file or --xfer native"},
        {{"--frobnicate"}, "unknown option"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    for (std::vector<std::string> args : {std::vector<std::string>{"--list"},
                                          std::vector<std::string>{"--show-caps"}}) {
        Options o;
        std::string error;
        EXPECT_TRUE(Parse(args, o, error)) << error;
    }
    Options o;
    std::string error;
    EXPECT_TRUE(Parse({"-o", "a.pct", "--xfer", "native"}, o, error)) << error;
    EXPECT_EQ(o.format, OutputFormat::Pict);
}
