/*
 * Runs the built compiler as a separate process on small sources in a temporary directory and
 * checks what it leaves behind. The layout tests go through compileAndRead, which writes the
 * source, compiles it and parses the result with forkreader, then compare the data with bytes put
 * together by B, P and Cat. The error test and the several-sources test call compile directly, as
 * they need the exit code, the log or more than one input. Pictures and colour icons are also
 * checked with the encoder and decoder from platform/quickdraw.
 */
#include "tools/rescompile/tests/ForkReader.h"

#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>
#include <png.h>

#include "platform/quickdraw/ColorIconFormat.h"

#include "platform/quickdraw/PictFormat.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// The exit code is -1 when the process did not exit normally, for example when a signal ended it.
// The output holds stdout and stderr together.
struct CompileRun {
    int exitCode;
    std::string output;
};

// GoogleTest builds a new fixture for each test, so each has its own m_root. Within one test the
// names in.r, out.rsrc and log.txt are reused, and a later compile overwrites what an earlier one
// left.
class RescompileTest : public ::testing::Test {
protected:
    std::filesystem::path dir() const { return m_root.path(); }

    // Returns the full path, which the compiler needs and which the error test looks for in the
    // messages. Binary mode keeps the text byte for byte, and the temporary stream is closed at
    // the end of its statement, before a compile can read the file.
    std::string write(const std::string& name, const std::string& text)
    {
        std::filesystem::path p = dir() / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    CompileRun compile(const std::vector<std::string>& sources, const std::string& output = "out.rsrc")
    {
        // Single quotes let the shell accept paths with spaces, so the names passed in must not
        // contain a single quote themselves.
        std::string command = std::string("'") + RESCOMPILE_PATH + "' -o '" + (dir() / output).string() + "'";
        for (const std::string& s : sources)
            command += " '" + s + "'";
        // The order matters: stdout is sent to the file first, and stderr then joins it there.
        command += " > '" + (dir() / "log.txt").string() + "' 2>&1";
        int status = std::system(command.c_str());
        std::ifstream log(dir() / "log.txt");
        std::stringstream text;
        text << log.rdbuf();
        // std::system returns a wait status, so the exit code has to be extracted from it;
        // comparing the raw value with 1 would fail.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
    }

    std::map<std::string, forkreader::Resource> compileAndRead(const std::string& source)
    {
        CompileRun run = compile({write("in.r", source)});
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a
        // failed first compile there is no out.rsrc, the byte vector is empty and Read throws,
        // which also fails the test.
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::ifstream in(dir() / "out.rsrc", std::ios::binary);
        // The extra parentheses round the first argument stop this from being parsed as a function
        // declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return forkreader::Read(bytes);
    }

    // Takes a plain function pointer, so the lambdas passed in cannot capture. A pixel is
    // 0xRRGGBBAA: 0xFFFF00FF is opaque yellow and 0x00000000 is fully transparent.
    void writePng(const std::string& name, int size, uint32_t (*pixel)(int x, int y))
    {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                uint32_t p = pixel(x, y);
                rgba.insert(rgba.end(), {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
            }
        png_image image;
        // libpng's simplified interface expects the structure cleared, with only the version and
        // the image description filled in.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(size);
        image.height = png_uint_32(size);
        image.format = PNG_FORMAT_RGBA;
        // The first 0 keeps the samples as given and the second, the row stride, means rows are
        // packed without gaps. A failing ASSERT leaves only this helper; the calling test carries
        // on.
        ASSERT_TRUE(png_image_write_to_file(&image, (dir() / name).c_str(), 0, rgba.data(), 0, nullptr));
    }

    testsupport::TempRoot m_root;
};

// Takes ints so that characters and numbers can be mixed without casts. Each is cut to its low
// byte, so a larger value must be split by the caller, as in {0x01, 0x2C} for 300.
std::vector<uint8_t> B(std::initializer_list<int> bytes)
{
    std::vector<uint8_t> out;
    for (int b : bytes)
        out.push_back(uint8_t(b));
    return out;
}

// A Pascal string: one length byte, then the characters. The length must stay within 255, or the
// byte would wrap.
std::vector<uint8_t> P(const std::string& s)
{
    std::vector<uint8_t> out{uint8_t(s.size())};
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The expected bytes are written out by hand, so a wrong layout shows as a difference here. Fields
// left out of the source on purpose show which defaults the templates fill in.
TEST_F(RescompileTest, TemplatesGiveTheResourceLayouts)
{
    // In a raw string \xC3\xA9 reaches the compiler as eight characters, so its own escape
    // handling is tested. The expected value below is an ordinary literal that already holds the
    // two bytes.
    auto res = compileAndRead(R"(
        // strings
        resource 'STR#' (16300, "Main", purgeable) { "Korvex"; "Velmora " "5710K"; "caf\xC3\xA9"; }
        resource 'STR ' (128) { "one"; }
        resource 'vers' (1) { version "2.1.3"; stage beta; prerelease 4; region 3; short "2.1.3b4"; long "2.1.3b4, Velmora"; }
        resource 'RidL' (129) { pane 'OKbt', 'Cncl'; pane 7; }
        resource 'Txtr' (130) { size 10; style bold, italic; justification right; color 0xFFFF, 0, 0x1234; font "Lucida Grande"; }
        resource 'tab#' (200) { tab "General"; tab "Film" icon 300; }
        resource 'MENU' (16005) { title "Units"; item "Inches" key "I"; item "-"; item "Pixels" disabled bold; item "More" submenu 201; }
        resource 'LVtp' (128) { model 0x5710; ccdSensor 1; filmUnit true; filmSizeMenu 1; }
        resource 'Info' (210) { int32 1; int16 -1, 0xFFFF; uint8 7; ostype 'abcd'; pstring[4] "ab"; cstring "x"; hex "DEAD beef"; align 4; fill 2, 0x55; rect 1, 2, 3, 4; }
    )");
    ASSERT_EQ(res.size(), 9u);
    const auto& list = res.at("STR# 16300");
    EXPECT_EQ(list.name, std::optional<std::string>("Main"));
    // purgeable is attribute bit 0x20.
    EXPECT_EQ(list.attributes, 32);
    // Two strings without a ';' between them join into one item, so the leading count is 3, not 4.
    EXPECT_EQ(list.data, Cat({B({0, 3}), P("Korvex"), P("Velmora 5710K"), P("caf\xC3\xA9")}));
    EXPECT_EQ(res.at("STR  128").data, P("one"));
    // The version is binary-coded decimal: 2 fills the first byte, while 1 and 3 share the second
    // as 0x13. Then come 0x60 for beta, prerelease 4 and the region as a 16-bit 3.
    EXPECT_EQ(res.at("vers 1").data, Cat({B({0x02, 0x13, 0x60, 4, 0, 3}), P("2.1.3b4"), P("2.1.3b4, Velmora")}));
    // A pane can be given as four characters or as a number; both take 32 bits, so 7 becomes 0, 0,
    // 0, 7.
    EXPECT_EQ(res.at("RidL 129").data, B({0, 3, 'O', 'K', 'b', 't', 'C', 'n', 'c', 'l', 0, 0, 0, 7}));
    // bold is 1 and italic 2, so the style word is 3, and right justification is -1, or 0xFFFF.
    // The 0, 1 after it has no field in the source and is a default. 0xFFFF comes before the font
    // name.
    EXPECT_EQ(res.at("Txtr 130").data,
              Cat({B({0, 10, 0, 3, 0xFF, 0xFF, 0, 1, 0xFF, 0xFF, 0, 0, 0x12, 0x34, 0xFF, 0xFF}), P("Lucida Grande")}));
    // Each tab is an icon word, the name and six zero bytes. "General" gives no icon and gets 0;
    // 0x012C is the 300 of "Film".
    EXPECT_EQ(res.at("tab# 200").data,
              Cat({B({0, 1, 0, 2, 0, 0}), P("General"), B({0, 0, 0, 0, 0, 0}), B({0x01, 0x2C}), P("Film"), B({0, 0, 0, 0, 0, 0})}));
    // Item 1 enabled, the separator and the disabled item not, item 4 enabled, the menu enabled.
    EXPECT_EQ(res.at("MENU 16005").data,
              Cat({B({0x3E, 0x85, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x13}), P("Units"), P("Inches"), B({0, 'I', 0, 0}),
                   P("-"), B({0, 0, 0, 0}), P("Pixels"), B({0, 0, 0, 1}), P("More"), B({0, 0x1B, 201, 0}), B({0})}));
    EXPECT_EQ(res.at("LVtp 128").data, B({0, 0, 0x57, 0x10, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    // -1 and 0xFFFF give the same 16 bits. pstring[4] is four bytes in all: the length, "ab" and
    // one zero. The data is 23 bytes long after the hex, so align 4 adds a single zero to reach
    // 24.
    EXPECT_EQ(res.at("Info 210").data,
              B({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 7, 'a', 'b', 'c', 'd', 2, 'a', 'b', 0, 'x', 0, 0xDE, 0xAD, 0xBE,
                 0xEF, 0, 0x55, 0x55, 0, 1, 0, 2, 0, 3, 0, 4}));
}

TEST_F(RescompileTest, BitmapsNumberPartsAndIcons)
{
    // Chosen to separate mask from colour: transparency depends only on the column, lightness only
    // on the row. A mask built from colour instead of alpha would go wrong in the yellow half.
    writePng("icon32.png", 32, [](int x, int y) -> uint32_t {
        if (x < 4)
            return 0x00000000;                          // transparent column
        return y < 16 ? 0x000000FF : 0xFFFF00FF;       // black top, yellow bottom
    });
    auto res = compileAndRead(R"(
        resource 'PAT ' (16000) { row "#.#.#.#."; row ".#.#.#.#"; row "########"; row "........";
                                   row "#.......";  row ".......#"; row "##....##"; row "...##..."; }
        resource 'CURS' (128) {
            row "#...............", "-...............", "x...............", "................";
            row "................", "................", "................", "................";
            row "................", "................", "................", "................";
            row "................", "................", "................", "...............#";
            hotspot 1, 2;
        }
        resource 'NoPt' (200) { decPoint "."; thousands ","; minusSign "-"; pePlus "E+"; }
        iconfamily (18000) { png "icon32.png"; }
    )");
    // Eight characters make one byte, the leftmost being the high bit: "#.#.#.#." is 10101010,
    // 0xAA, and "##....##" is 0xC3.
    EXPECT_EQ(res.at("PAT  16000").data, B({0xAA, 0x55, 0xFF, 0x00, 0x80, 0x01, 0xC3, 0x18}));
    const auto& cursor = res.at("CURS 128").data;
    // 32 bytes of data, 32 of mask and 4 of hotspot. A row takes two bytes, so rows 0, 1 and 2
    // start at 0, 2 and 4, and their masks at 32, 34 and 36.
    ASSERT_EQ(cursor.size(), 68u);
    EXPECT_EQ(cursor[0], 0x80);   // '#': black
    EXPECT_EQ(cursor[2], 0x00);   // '-': white
    EXPECT_EQ(cursor[4], 0x80);   // 'x': inverting (data without mask)
    // The last '#' of the last row is the low bit of the last data byte.
    EXPECT_EQ(cursor[31], 0x01);
    EXPECT_EQ(cursor[32], 0x80);  // mask of '#'
    EXPECT_EQ(cursor[34], 0x80);  // mask of '-'
    EXPECT_EQ(cursor[36], 0x00);  // no mask for 'x'
    EXPECT_EQ(std::vector<uint8_t>(cursor.end() - 4, cursor.end()), B({0, 1, 0, 2}));

    const auto& parts = res.at("NoPt 200").data;
    ASSERT_EQ(parts.size(), 172u);
    EXPECT_EQ(parts[1], 1);     // version
    EXPECT_EQ(parts[28], '.');  // the decimal point's slot
    EXPECT_EQ(parts[20], ',');
    EXPECT_EQ(parts[18], '-');
    // Bytes 64 and 65 are the 16-bit length. Each character then takes two bytes, so 'E' is at 66
    // and '+' at 68.
    EXPECT_EQ(parts[64], 0);
    EXPECT_EQ(parts[65], 2);    // pePlus: two characters
    EXPECT_EQ(parts[66], 'E');
    EXPECT_EQ(parts[68], '+');

    const auto& icn = res.at("ICN# 18000").data;
    // 128 bytes of image, then 128 of mask, four bytes to a row. 0x0F leaves the first four pixels
    // clear, matching the transparent column.
    ASSERT_EQ(icn.size(), 256u);
    EXPECT_EQ(icn[0], 0x0F);        // row 0: black after the transparent column
    EXPECT_EQ(icn[4 * 20], 0x00);   // row 20 is yellow: light enough to be white
    EXPECT_EQ(icn[128], 0x0F);      // mask row 0
    // The yellow pixels are off in the image but on in the mask: white, yet opaque.
    EXPECT_EQ(icn[128 + 4 * 20], 0x0F);
    const auto& icl8 = res.at("icl8 18000").data;
    // One byte for each of 32 x 32 pixels, so row 20, column 4 is at 644.
    ASSERT_EQ(icl8.size(), 1024u);
    EXPECT_EQ(icl8[0], 0);          // transparent: white
    EXPECT_EQ(icl8[4], 255);        // black
    EXPECT_EQ(icl8[20 * 32 + 4], 5);  // pure yellow in the colour cube
    EXPECT_EQ(res.at("icl4 18000").data.size(), 512u);
    // A row is 16 bytes here, and byte 2 of it holds columns 4 and 5, the first two opaque ones.
    // Both are colour 1, hence 0x11.
    EXPECT_EQ(res.at("icl4 18000").data[20 * 16 + 2], 0x11);  // yellow, two pixels a byte
    // The small icons are 16 x 16: 32 bytes of image and 32 of mask, then one byte a pixel, then
    // half a byte.
    EXPECT_EQ(res.at("ics# 18000").data.size(), 64u);
    EXPECT_EQ(res.at("ics8 18000").data.size(), 256u);
    EXPECT_EQ(res.at("ics4 18000").data.size(), 128u);
    const auto& icns = res.at("icns 18000").data;
    ASSERT_GE(icns.size(), 8u);
    EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
    // The stored length includes the eight bytes of type and length themselves.
    EXPECT_EQ(forkreader::Be(icns, 4, 4), icns.size());
    // Walk the elements: each names its type and whole length.
    std::vector<std::string> elements;
    for (size_t at = 8; at < icns.size();) {
        elements.emplace_back(icns.begin() + long(at), icns.begin() + long(at + 4));
        uint32_t length = forkreader::Be(icns, at + 4, 4);
        // A length below 8 could leave the walk standing still, so it must stop the test here.
        ASSERT_GE(length, 8u);
        at += length;
        ASSERT_LE(at, icns.size());
    }
    EXPECT_EQ(elements, (std::vector<std::string>{"ICN#", "ics#", "icp4", "icp5"}));
}

// Every case must fail with exit code 1, name the file and line, contain the message and leave the
// earlier output untouched.
TEST_F(RescompileTest, ErrorsNameTheFileAndLineAndKeepTheOldOutput)
{
    // Written once, before the loop. No case restores it, so if one case replaced the file, the
    // cases after it would fail as well.
    std::ofstream(dir() / "out.rsrc") << "old";
    struct Case {
        std::string source;
        int line;
        // A fragment to be found somewhere in the output, not the whole message.
        const char* message;
    } cases[] = {
        {"resource 'STR#' (1) {\n \"a\";\n \"b\"\n}", 4, "expected ';'"},
        {"resource 'STR' (1) { \"a\"; }", 1, "four-character"},
        {"resource 'STR ' (70000) { \"a\"; }", 1, "resource id"},
        {"\n\nresource 'Txtr' (1) { size 10; colour 1; }", 3, "unknown field 'colour'"},
        {"resource 'vers' (1) {\n version \"1.x\"; }", 2, "version must be"},
        {"resource 'Info' (1) {\n int16 70000; }", 2, "out of range"},
        {"resource 'ICN#' (1) {\n png \"missing.png\"; }", 2, "cannot read PNG"},
        {"resource 'PICT' (1) {\n dpi 72; }", 1, "'PICT' needs one png"},
        {"resource 'XyZ1' (1) { size 3; }", 1, "no template"},
        {"resource 'STR ' (1) { \"a\"; }\nresource 'STR ' (1) { \"b\"; }", 2, "defined twice"},
        {"resource 'STR ' (1) { \"unterminated; }", 1, "string not closed"},
        {"resource 'PAT ' (1) { row \"#\"; }", 1, "8 characters"},
        {"resource 'Info' (1) { pstring[2] \"abc\"; }", 1, "does not fit"},
        {"/* open", 1, "comment not closed"},
        {"resource 'STR#' (1) {\n \"a\";\n \"" + std::string(256, 'x') + "\";\n \"c\"; }", 3, "longer than 255"},
        // window layouts
        {"resource 'PPob' (1) {\n object 'pane' {\n  pane { id 1; }\n }\n}", 3, "needs its size"},
        {"resource 'PPob' (1) {\n object 'pane' {\n  pane { size 1, 1; colour 2; }\n }\n}", 3, "unknown field 'colour'"},
        {"resource 'PPob' (1) {\n object 'pane' {\n  pane { size 1, 1; }\n  pane { size 1, 1; }\n }\n}", 4, "given twice"},
        {"resource 'PPob' (1) {\n object 'pane' {\n  widget 3;\n }\n}", 3, "unknown statement 'widget'"},
        {"resource 'PPob' (1) {\n object pane { }\n}", 2, "starts with its class id"},
        {"resource 'PPob' (1) {\n object 'pane';\n}", 2, "needs a { } body"},
        {"resource 'PPob' (1) {\n object 'pane' {\n  pane { size 1, 1;\n }\n", 5, "'{' of line 2 not closed"},
        {"resource 'PPob' (1) {\n int16 1;\n object 'pane' { pane { size 1, 1; } }\n}", 3, "cannot be mixed"},
        {"resource 'PPob' (1) {\n comment \"only\";\n}", 1, "at least one object"},
        {"resource 'PPob' (1) {\n object 'wind' {\n  window { layer sideways; }\n }\n}", 3, "expected a number or one of"},
        {"resource 'PPob' (1) {\n object 'wind' {\n  window { minimum 10, 10; maximum 5, 5; }\n }\n}", 3, "larger than the maximum"},
        {"resource 'STR#' (1) {\n item { \"a\"; }\n}", 2, "no { } block"},
        {"resource 'WIND' (1) {\n title \"x\";\n}", 1, "needs bounds"},
        {"resource 'WIND' (1) {\n bounds 10, 10, 5, 20;\n}", 2, "upside down"},
    };
    for (const Case& c : cases) {
        std::string path = write("bad.r", c.source);
        CompileRun run = compile({path});
        // Exactly 1: a usage error returns 2 and a crash gives -1, and neither may pass for a
        // compile error.
        EXPECT_EQ(run.exitCode, 1) << c.source;
        // The path is the one given on the command line, so the text looked for has the form
        // PATH:4: error:.
        EXPECT_NE(run.output.find(path + ":" + std::to_string(c.line) + ": error:"), std::string::npos)
            << c.source << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.source << "\n" << run.output;
        std::ifstream old(dir() / "out.rsrc");
        std::string kept((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "old");
    }
}

TEST_F(RescompileTest, PictureFromPngIsTheEncodersPictureAtItsResolution)
{
    // Red grows with x and green with y in steps of 16, up to 240, so swapped axes or channels
    // would show. 0x80FF adds blue 0x80 and full alpha.
    writePng("picture.png", 16, [](int x, int y) -> uint32_t {
        return (uint32_t(x * 16) << 24) | (uint32_t(y * 16) << 16) | 0x80FFu;
    });
    auto res = compileAndRead("resource 'PICT' (300) { png \"picture.png\"; dpi 144; }");
    const auto& pict = res.at("PICT 300").data;
    // Stops the test before the fixed offsets below if the picture is too short to hold them.
    ASSERT_GE(pict.size(), 10u + 40u);
    // The size field has 16 bits, so only the low half of the length is compared.
    EXPECT_EQ(forkreader::Be(pict, 0, 2), pict.size() & 0xFFFF);            // picSize
    EXPECT_EQ(forkreader::Be(pict, 2, 4), 0u);                               // frame top, left
    EXPECT_EQ(forkreader::Be(pict, 6, 2), 16u);                              // bottom
    EXPECT_EQ(forkreader::Be(pict, 8, 2), 16u);                              // right
    EXPECT_EQ(forkreader::Be(pict, 10, 4), 0x001102FFu);                     // version 2
    EXPECT_EQ(forkreader::Be(pict, 14, 2), 0x0C00u);                         // header opcode
    // A 16.16 fixed-point number, so 144 dpi sits in the high half.
    EXPECT_EQ(forkreader::Be(pict, 20, 4), 144u << 16);                      // hRes
    EXPECT_EQ(forkreader::Be(pict, pict.size() - 2, 2), 0x00FFu);            // end of picture

    // The same pixels as the PNG, top row first, for a direct call to the encoder.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 16), uint8_t(y * 16), 0x80, 0xFF});
    // 64 is the length of a row, 16 pixels of four bytes, and 144 is the dpi from the source. Both
    // sides use the same encoder, so this shows that the compiler passes pixels and resolution on
    // unchanged; the fixed values above hold the format itself.
    EXPECT_EQ(pict, pict::EncodeRGBA(rgba.data(), 16, 16, 64, 144));
}

TEST_F(RescompileTest, ColourIconsKeepTheirOwnColoursAndMask)
{
    // The opaque part is the lower right triangle. Along it the colour depends on x + y, dark at
    // multiples of 4 and light elsewhere.
    writePng("size-box.png", 16, [](int x, int y) -> uint32_t {
        if (x + y < 15)
            return 0x00000000;                            // transparent above the diagonal
        return (x + y) % 4 == 0 ? 0x336699FF : 0xEEEEEEFF;  // two colours in stripes
    });
    auto res = compileAndRead("resource 'cicn' (19000) { png \"size-box.png\"; }");
    const auto& bytes = res.at("cicn 19000").data;
    cicn::Image img;
    ASSERT_TRUE(cicn::Decode(bytes.data(), bytes.size(), img));
    EXPECT_EQ(img.width, 16);
    EXPECT_EQ(img.height, 16);
    EXPECT_EQ(img.depth, 8);
    EXPECT_EQ(img.colours.size(), 3u);  // white under the holes, then the two in use
    EXPECT_FALSE(cicn::MaskAt(img, 0, 0));
    EXPECT_TRUE(cicn::MaskAt(img, 15, 15));
    // Eight-bit samples are repeated to fill 16 bits: 0x33 becomes 0x3333.
    const RGBColor stripe = cicn::ColourOf(img, cicn::IndexAt(img, 15, 13));  // 28 % 4 == 0
    EXPECT_EQ(stripe.red, 0x3333);
    EXPECT_EQ(stripe.green, 0x6666);
    EXPECT_EQ(stripe.blue, 0x9999);
    // 15 + 14 is 29, not a multiple of 4, so this neighbour is light.
    EXPECT_EQ(cicn::ColourOf(img, cicn::IndexAt(img, 15, 14)).red, 0xEEEE);
    // The black-and-white image holds the dark pixels.
    EXPECT_TRUE(img.bw[13 * size_t(img.bwRowBytes) + 1] & 0x01);
}

// Covers nesting, inherited defaults and field order in one layout. Each object is built below as
// its own byte run, so that a difference can be traced to one object.
TEST_F(RescompileTest, LayoutsGiveTheObjectStreamAndItsWindowRecord)
{
    auto res = compileAndRead(R"(
        resource 'WIND' (400) { bounds 40, 50, 340, 550; proc noGrowDocProc; goAway true; title "Scan"; position centerMainScreen; }
        resource 'PPob' (400) {
            comment "top";
            object 'wind' {
                window { layer floating; attributes titleBar, closeBox enabled; minimum 100, 80; userCon 7; }
                object 'LCap' user 'pane' dopl 'CCap' {
                    pane { id 'Capt'; size 120, 16; location 10, -2; bindings left right; visible false; userCon 3; }
                    int16 130;
                    pstring "Film";
                    object 'atch' { attachment { message 814; executeHost false; } }
                }
                object 'view' {
                    pane { size 200, 100; superView none; }
                    view { scroll 4, 5; reconcileOverhang 2; }
                    object 'pane' { pane { size 1, 1; } }
                }
            }
        }
    )");
    // 0x0154 is 340 and 0x0226 is 550. The zero word after the proc is the visible flag, which the
    // source leaves out. The position word follows the title directly, with no padding even though
    // the title ends on an odd offset.
    EXPECT_EQ(res.at("WIND 400").data,
              Cat({B({0, 40, 0, 50, 1, 0x54, 2, 0x26, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0}), P("Scan"), B({0, 0x28, 0x0A})}));
    // Four characters as four bytes; the literal must have at least four.
    auto tag = [](const char* t) { return B({t[0], t[1], t[2], t[3]}); };
    auto be32 = [](uint32_t v) { return B({int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)}); };
    // 0x0190 is 400, the id shared by both resources, though the window statement does not mention
    // it. The minimum is 100, 80. The four words of 0x7FFF are sizes the source leaves open.
    const auto window = Cat({tag("wind"), B({0x01, 0x90, 0, 1}), be32(0x02C00000u), B({0, 100, 0, 80}),
                             B({0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF}), be32(7)});
    // After the size come visible 0, enabled 1 and the bindings in the order left, top, right,
    // bottom, so "left right" gives 1, 0, 1, 0. The position is 32 bits wide, which makes -2
    // FFFFFFFE. 0xFFFFFFFF is the superView when none is stated. The raw int16 and pstring follow
    // the pane's own fields.
    const auto caption = Cat({tag("LCap"), tag("Capt"), B({0, 120, 0, 16, 0, 1, 1, 0, 1, 0}), be32(10),
                              be32(uint32_t(-2)), be32(3), be32(0xFFFFFFFFu), B({0, 130}), P("Film")});
    const auto attachment = Cat({tag("atch"), be32(814), B({0, 1})});
    // "superView none" writes 0, unlike the default 0xFFFFFFFF seen in the caption and the inner
    // pane. The 200, 100 after it repeats the pane's size, as the source gives no other. Scroll 4,
    // 5 follows, then the default units 1, 1 and the overhang.
    const auto view = Cat({tag("view"), be32(0), B({0, 200, 0, 100, 1, 1, 0, 0, 0, 0}), be32(0), be32(0), be32(0),
                           be32(0), be32(200), be32(100), be32(4), be32(5), be32(1), be32(1), B({0, 2})});
    const auto inner = Cat({tag("pane"), be32(0), B({0, 1, 0, 1, 1, 1, 0, 0, 0, 0}), be32(0), be32(0), be32(0),
                            be32(0xFFFFFFFFu)});
    // The length counts the class id as well, since each data run starts with its tag.
    auto objd = [&](const std::vector<uint8_t>& data) { return Cat({tag("objd"), be32(uint32_t(data.size())), data}); };
    // An object comes before its children, which stand between "begs" and "ends". The user and
    // dopl entries come directly before the object they belong to. The leading 2 is the stream's
    // version.
    const auto expected = Cat({B({0, 2}), tag("comm"), be32(3), B({'t', 'o', 'p'}),
                               objd(window), tag("begs"),
                               tag("user"), tag("pane"), tag("dopl"), tag("CCap"), objd(caption),
                               tag("begs"), objd(attachment), tag("ends"),
                               objd(view), tag("begs"), objd(inner), tag("ends"),
                               tag("ends"), tag("end.")});
    EXPECT_EQ(res.at("PPob 400").data, expected);
}

// Resources from both files must end up in one output, including an empty STR#, which is valid and
// holds only its count of zero.
TEST_F(RescompileTest, SeveralSourcesMakeOneFile)
{
    std::string a = write("a.r", "resource 'STR ' (1) { \"a\"; }");
    std::string b = write("b.r", "resource 'STR ' (2) { \"b\"; }\nresource 'STR#' (3) { }");
    CompileRun run = compile({a, b});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::ifstream in(dir() / "out.rsrc", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto res = forkreader::Read(bytes);
    EXPECT_EQ(res.size(), 3u);
    EXPECT_EQ(res.at("STR# 3").data, B({0, 0}));
}

} // namespace
