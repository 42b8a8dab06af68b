/*
 * Runs the builder program on small sources in a temporary folder and reads the resulting out.dat
 * back in two ways, with the framework's reader functions and with ippcheck. Fields of a built
 * file are then overwritten to see which error the readers give and whether the checker objects
 * too. Further cases cover refused sources, a build without sources and the installed file.
 * Offsets in the tests follow one layout: a 32-byte file header, 16-byte directory entries, then
 * modules made of a 32-byte header, 32-byte product entries and the blocks.
 */
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/filters/IntelOrder.h"
#include "framework/filters/ParamFileReader.h"
#include "testsupport/TempRoot.h"
#include "tools/ippbuild/Checker.h"
#include "tools/ippbuild/tests/RunProgram.h"

namespace fs = std::filesystem;
using namespace ippdef;

namespace {

// Nine characters and seven blanks make the 16 bytes that a product entry stores; the
// installed-file test compares them with memcmp.
const char kProduct[] = "QZ-71045K       ";

// The first row fills 2 + 2 + 4 = 8 of its 16 bytes. No option line is given, and the test finds
// the block under option 0. The tag has six characters here, yet the readers are asked for it
// padded to eight.
const char kGrain[] = R"(# a framed block with two tables
module 0x10A00
product "QZ-71045K"
stamp 0x20261216
frame "GGPPSB" 0x20000
table 16
  row u16 50 600 u32 7        # padded to the entry size
  row u16 601 3200 u32 9
end
table 32
  head u32 0xCAFE
  row "abc" u8 1 i16 -2
end
)";

// Same module and code as kGrain but option 1, so both can share one module. Its table has no
// rows.
const char kGrainFilm[] = R"(module 0x10A00
product "QZ-71045K"
option 1
stamp 5
frame "GGPPSB  " 0x20000
table 16
end
)";

const char kUnsharp[] = R"(module 0x10100
product "QZ-71045K"
stamp 1
frame "AUPPSB" 0x20000
table 96 count16
  row u32 1
end
)";

const char kTone[] = R"(module 0x10500
product "QZ-71045K"
option 0x1080
stamp 2
u32 3 0
at 768
)";

// 'at 12' and one u32 reach offset 16, where M stands; the u8 and u16 bring it to 20 and three u32
// to 32. So @values resolves to 32, and 256 ramp values of 2 bytes end the block at 544.
const char kGamma[] = R"(module 0x10700
product "QZ-71045K"
option 0x1080
stamp 3
at 12
u32 1
"M" u8 0 u16 0 u32 2 256 @values
label values
ramp u16 256 65535
)";

// A file that cannot be opened reads as empty instead of failing, which is why the installed-file
// test asserts a size first.
std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Gives each test its own temporary root, as googletest makes a new fixture object per test. A
// second Build in the same test aims at the same out.dat, which the test of source errors relies
// on.
class IppBuild : public ::testing::Test {
protected:
    // Writes the sources (name, text) and builds them into out.dat.
    ipptest::Run Build(const std::vector<std::pair<std::string, std::string>>& sources)
    {
        std::vector<std::string> args{"-o", Output().string()};
        for (const auto& [name, text] : sources) {
            WriteFile(m_root.path() / name, text);
            args.push_back((m_root.path() / name).string());
        }
        return ipptest::RunProgram(IPPBUILD_PATH, args);
    }
    fs::path Output() const { return m_root.path() / "out.dat"; }

    // The ids here are not ascending (0x10A00 comes first), so the check of the directory order
    // proves that the builder sorts.
    std::vector<std::pair<std::string, std::string>> AllSamples() const
    {
        return {{"grain.ipp", kGrain}, {"grain-film.ipp", kGrainFilm}, {"unsharp.ipp", kUnsharp},
                {"tone.ipp", kTone},   {"gamma.ipp", kGamma}};
    }

    testsupport::TempRoot m_root;
};

bool HasProblem(const ippcheck::Report& report, const std::string& text)
{
    for (const std::string& p : report.problems)
        if (p.find(text) != std::string::npos)
            return true;
    return false;
}

struct Chain {
    UInt32 error = 0;
    tagPF_FILE_BLOCK file;
    tagPF_MODULE_BLOCK module;
};

// Goes from the file through its directory and module to the product entry. The || chain stops at
// the first nonzero error, which therefore tells the level that failed; blocks of later levels are
// then not filled in. The bytes are passed by pointer, so f has to outlive the use of the chain.
Chain Find(const std::vector<uint8_t>& f, UInt32 moduleId, UInt16 option)
{
    Chain c;
    if ((c.error = FileBlock_Open(&c.file, f.data(), UInt32(f.size()))) ||
        (c.error = FileBlock_Search(&c.file, moduleId)) ||
        (c.error = ModuleBlock_Open(&c.module, &c.file)) ||
        (c.error = ModuleBlock_Search(&c.module, kProduct, option)))
        return c;
    return c;
}

TEST_F(IppBuild, BuiltFileIsAcceptedByTheReadersAndTheChecker)
{
    const ipptest::Run run = Build(AllSamples());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<uint8_t> f = ReadFile(Output());

    tagPF_FILE_BLOCK file;
    ASSERT_EQ(FileBlock_Open(&file, f.data(), UInt32(f.size())), 0u);
    ASSERT_EQ(file.moduleCount, 4u);
    const UInt32 order[] = {0x10100, 0x10500, 0x10700, 0x10A00};
    for (UInt32 i = 0; i < 4; ++i)
        EXPECT_EQ(GetDwordIntel(file.directory + 16 * i), order[i]) << "modules by id";

    // The framed grain block: both tables, the head's reserved bytes, values of every width.
    Chain grain = Find(f, 0x10A00, 0);
    ASSERT_EQ(grain.error, 0u);
    EXPECT_EQ(grain.module.productCount, 2u);
    EXPECT_EQ(grain.module.index, 0u);
    tagPF_PRODUCT_BLOCK product;
    ASSERT_EQ(ProductBlock_Open(&product, &grain.module, "GGPPSB  ", 0x20000), 0u);
    EXPECT_EQ(product.timeStamp, 0x20261216u);
    tagPF_TABLE table;
    ASSERT_EQ(ProductTable_First(&table, &product, 16), 0u);
    ASSERT_EQ(table.entryCount, 2u);
    EXPECT_EQ(GetWordIntel(ProductTable_Entry(&table, 0)), 50);
    EXPECT_EQ(GetWordIntel(ProductTable_Entry(&table, 1) + 2), 3200);
    EXPECT_EQ(GetDwordIntel(ProductTable_Entry(&table, 1) + 4), 9u);
    EXPECT_EQ(ProductTable_Entry(&table, 0)[15], 0) << "rows are zero-padded";
    ASSERT_EQ(ProductTable_Next(&table, 32), 0u);
    EXPECT_EQ(GetDwordIntel(product.base + table.headOffset + 4), 0xCAFEu);
    const UInt8* row = ProductTable_Entry(&table, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(row), 3), "abc");
    EXPECT_EQ(row[3], 1);
    EXPECT_EQ(GetWordIntel(row + 4), 0xFFFE);
    // Block header, first table head, two rows of 16, second table head, one row of 32, trailer:
    // 144 bytes.
    EXPECT_EQ(product.size, 32u + 16 + 32 + 16 + 32 + 16);
    // Both tables have been passed, so asking for another must end in an error and not take the
    // trailer for a table.
    EXPECT_EQ(ProductTable_Next(&table, 16), kPFProductBlock);

    const Chain film = Find(f, 0x10A00, 1);
    ASSERT_EQ(film.error, 0u);
    EXPECT_EQ(film.module.index, 1u) << "sources of one module keep the order given";

    Chain unsharp = Find(f, 0x10100, 0);
    ASSERT_EQ(unsharp.error, 0u);
    ASSERT_EQ(ProductBlock_Open(&product, &unsharp.module, "AUPPSB  ", 0x20000), 0u);
    ASSERT_EQ(ProductTable_First(&table, &product, 96, 2), 0u);
    EXPECT_EQ(table.entryCount, 1u);

    // Unframed blocks: the body starts at the block's first byte.
    Chain tone = Find(f, 0x10500, 0x1080);
    ASSERT_EQ(tone.error, 0u);
    EXPECT_EQ(GetDwordIntel(tone.module.current + 24), 768u);
    Chain gamma = Find(f, 0x10700, 0x1080);
    ASSERT_EQ(gamma.error, 0u);
    const UInt8* block = gamma.module.base + GetDwordIntel(gamma.module.current + 28);
    EXPECT_EQ(GetDwordIntel(gamma.module.current + 24), 32u + 512);
    EXPECT_EQ(block[16], 'M');
    EXPECT_EQ(GetDwordIntel(block + 28), 32u) << "the label's offset";
    // A ramp of 256 values up to 65535 rises by 65535 / 255 = 257 per step.
    EXPECT_EQ(GetWordIntel(block + 32 + 2 * 1), 257);
    EXPECT_EQ(GetWordIntel(block + 32 + 2 * 128), 32896);  // 128 * 65535 / 255, rounded
    EXPECT_EQ(GetWordIntel(block + 32 + 2 * 255), 65535);

    const ippcheck::Report report = ippcheck::Check(f, {{"QZ-71045K"}});
    // googletest evaluates the streamed part only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(report.ok()) << report.problems.front();
    const ipptest::Run check =
        ipptest::RunProgram(IPPCHECK_PATH, {"--product", "QZ-71045K", Output().string()});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("GGPPSB   0x20000"), std::string::npos) << check.output;

    const ipptest::Run other =
        ipptest::RunProgram(IPPCHECK_PATH, {"--product", "QZ-00000X", Output().string()});
    EXPECT_EQ(other.status, 1) << "no block for another model";
}

// Damage to one framing field of a built file: the readers give the error of its level and
// the checker, written apart from them, finds a fault too.
TEST_F(IppBuild, ReadersAndCheckerAgreeOnDamagedFiles)
{
    ASSERT_EQ(Build({{"grain.ipp", kGrain}}).status, 0);
    const std::vector<uint8_t> good = ReadFile(Output());
    // The offsets are 32 + 16 = 48, 48 + 32 = 80 and 80 + 32 = 112. The asserts below confirm them
    // before the cases write through them. The product block takes 144 bytes, so the whole file
    // has 256.
    const size_t module = 48, entry = module + 32, block = entry + 32;  // one module, one product
    ASSERT_EQ(GetDwordIntel(&good[44]), module);
    ASSERT_EQ(GetDwordIntel(&good[entry + 28]) + module, block);

    auto put32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) { SetDwordIntel(&f[at], v); };
    // A case pairs its damage with the error expected from the readers. Trailer offsets count back
    // from the end of the file, whose last 16 bytes begin with the trailer's tag. Where a count is
    // raised, an id or code is spoiled too, because a search that matched the first entry would
    // stop there and not run on: 1000 directory entries would need 16000 bytes in a file of 256,
    // and 50 product entries 1600 in a module of 208.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        UInt32 expected;
    } cases[] = {
        {"magic", [](auto& f) { f[0] = 'l'; }, kPFBadHeader},
        {"version", [&](auto& f) { put32(f, 8, 0x10001); }, kPFBadHeader},
        {"file_size", [&](auto& f) { put32(f, 12, uint32_t(f.size() - 1)); }, kPFFileSize},
        {"cut", [&](auto& f) { f.pop_back(); }, kPFFileSize},
        {"module_count_0", [&](auto& f) { put32(f, 16, 0); }, kPFNoModule},
        {"missing_module", [&](auto& f) { put32(f, 32, 0x10400); }, kPFNoModule},
        {"directory_past_end", [&](auto& f) { put32(f, 32, 0x10400); put32(f, 16, 1000); },
         kPFNoModule},
        {"module_tag", [&](auto& f) { f[module + 3] = 'b'; }, kPFModuleTag},
        {"module_id", [&](auto& f) { put32(f, module + 8, 0x10400); }, kPFNoModule},
        {"module_size", [&](auto& f) { put32(f, module + 12, 100); }, kPFModuleSize},
        {"module_offset_past_end", [&](auto& f) { put32(f, 44, uint32_t(f.size())); },
         kPFModuleSize},
        {"product_count_past_block",
         [&](auto& f) { f[entry] = 'X'; put32(f, module + 16, 50); }, kPFModuleSize},
        {"product_tag", [&](auto& f) { f[block] = 'X'; }, kPFProductBlock},
        {"product_version", [&](auto& f) { put32(f, block + 8, 0x20001); }, kPFProductBlock},
        {"product_size", [&](auto& f) { put32(f, block + 12, 64); }, kPFProductSize},
        {"product_offset_past_end", [&](auto& f) { put32(f, entry + 28, 0x7FFFFFF0); },
         kPFProductSize},
        {"trailer_tag", [](auto& f) { f[f.size() - 16] = 'g'; }, kPFProductBlock},
        {"trailer_mark", [](auto& f) { f[f.size() - 5] = 0; }, kPFProductBlock},
        {"trailer_text", [](auto& f) { f[f.size() - 4] = '\\'; }, kPFProductBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> f = good;
        c.damage(f);
        Chain chain = Find(f, 0x10A00, 0);
        UInt32 error = chain.error;
        tagPF_PRODUCT_BLOCK product;
        if (!error)
            error = ProductBlock_Open(&product, &chain.module, "GGPPSB  ", 0x20000);
        EXPECT_EQ(error, c.expected);
        EXPECT_FALSE(ippcheck::Check(f, {}).ok());
    }
    EXPECT_TRUE(ippcheck::Check(good, {}).ok());
}

TEST_F(IppBuild, CheckerFindsLayoutFaultsTheReadersDoNotLookFor)
{
    ASSERT_EQ(Build({{"grain.ipp", kGrain}, {"unsharp.ipp", kUnsharp}}).status, 0);
    const std::vector<uint8_t> good = ReadFile(Output());
    tagPF_FILE_BLOCK file;
    ASSERT_EQ(FileBlock_Open(&file, good.data(), UInt32(good.size())), 0u);

    // Both directory entries name the first module block: readers of either module still
    // find a block, but one module's block is lost and the two overlap.
    std::vector<uint8_t> f = good;
    // The entry at 48 takes over offset, size and id from the entry at 32. Both then agree with
    // the first block, while the second module's bytes are named by neither.
    SetDwordIntel(&f[32 + 16 + 12], GetDwordIntel(&f[32 + 12]));
    SetDwordIntel(&f[32 + 16 + 8], GetDwordIntel(&f[32 + 8]));
    SetDwordIntel(&f[32 + 16], GetDwordIntel(&f[32]));
    EXPECT_TRUE(HasProblem(ippcheck::Check(f, {}), "overlaps"));
    EXPECT_TRUE(HasProblem(ippcheck::Check(f, {}), "belong to no block"));

    f = good;
    f[20] = 1;
    EXPECT_TRUE(HasProblem(ippcheck::Check(f, {}), "reserved bytes 20 to 31"));
}

TEST_F(IppBuild, CheckerFindsEntriesNoReaderReaches)
{
    ASSERT_EQ(Build({{"grain.ipp", kGrain}, {"grain-film.ipp", kGrainFilm}}).status, 0);
    std::vector<uint8_t> f = ReadFile(Output());
    ASSERT_TRUE(ippcheck::Check(f, {}).ok());
    // Past the file header and one directory entry (48), the module header and the first product
    // entry: 112. The option lies 22 bytes into the entry, at 134.
    const size_t secondEntry = 48 + 32 + 32;
    ASSERT_EQ(GetWordIntel(&f[secondEntry + 22]), 1);
    SetWordIntel(&f[secondEntry + 22], 0);  // now the same code and option as the first
    EXPECT_TRUE(HasProblem(ippcheck::Check(f, {}), "a second entry for this product"));
}

TEST_F(IppBuild, SourceErrorsNameTheLineAndLeaveTheOldFile)
{
    ASSERT_EQ(Build({{"grain.ipp", kGrain}}).status, 0);
    const std::vector<uint8_t> before = ReadFile(Output());
    const std::string head = "module 0x10A00\nproduct \"QZ-71045K\"\nstamp 1\n";
    // An open table is reported at the line where it began, and a missing stamp with the file name
    // alone. Several limits are just crossed: 17 characters for a code of 16, 9 for a tag of 8,
    // 256 for a u8.
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"unknown_directive", head + "frobnicate 3\n", "bad.ipp:4: error: unknown directive"},
        {"u8_range", head + "u8 255 256\n", "bad.ipp:4: error: value 256 is out of range"},
        {"i16_range", head + "i16 -32769\n", "bad.ipp:4: error: value -32769"},
        {"no_type", head + "5\n", "bad.ipp:4: error: a line starts with a directive"},
        {"no_type_in_row", head + "table 4\nrow 5\nend\n", "bad.ipp:5: error: a value needs"},
        {"long_product", "module 1\nproduct \"QZ-71045K-EXTRA-X\"\n",
         "bad.ipp:2: error: the product code is longer than 16"},
        {"long_tag", head + "frame \"GGPPSB123\" 1\n", "bad.ipp:4: error: the block tag"},
        {"row_too_long", head + "table 4\nrow u32 1 2\nend\n", "bad.ipp:5: error: the row has 8"},
        {"open_table", head + "table 16\nrow u8 1\n", "bad.ipp:4: error: table without 'end'"},
        {"row_outside", head + "row u8 1\n", "bad.ipp:4: error: 'row' outside a table"},
        {"missing_stamp", "module 1\nproduct \"QZ-71045K\"\n", "bad.ipp: error: no 'stamp'"},
        {"unknown_label", head + "u32 @nowhere\n", "bad.ipp:4: error: no label 'nowhere'"},
        {"at_backwards", head + "zero 20\nat 10\n", "bad.ipp:5: error: the block is already"},
        {"header_after_body", head + "u8 1\noption 2\n", "bad.ipp:5: error: 'option' must come"},
        {"twice", head + "stamp 2\n", "bad.ipp:4: error: 'stamp' given twice"},
        {"string", head + "\"abc\n", "bad.ipp:4: error: unterminated string"},
        {"duplicate", kGrain, "has a block for \"QZ-71045K       \" option 0 already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ipptest::Run run = Build({{"grain.ipp", kGrain}, {"bad.ipp", c.text}});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The output of the good build must survive byte for byte, so a failed run may neither
        // truncate nor replace it.
        EXPECT_EQ(ReadFile(Output()), before);
    }
    for (const auto& entry : fs::directory_iterator(m_root.path()))
        EXPECT_EQ(entry.path().string().find("out.dat."), std::string::npos)
            << "no temporary file is left: " << entry.path();
}

TEST_F(IppBuild, EmptyContainerWithoutSources)
{
    ASSERT_EQ(Build({}).status, 0);
    const std::vector<uint8_t> f = ReadFile(Output());
    // A header alone, without directory or modules: the readers still open it, but a search finds
    // no module. The demand for a product code is put to each module, so with none it is met.
    ASSERT_EQ(f.size(), 32u);
    tagPF_FILE_BLOCK file;
    ASSERT_EQ(FileBlock_Open(&file, f.data(), 32), 0u);
    EXPECT_EQ(FileBlock_Search(&file, kModuleGrainReduction), kPFNoModule);
    EXPECT_TRUE(ippcheck::Check(f, {{"QZ-71045K"}}).ok());
}

// The file the build installs: sound, for this scanner's product code, staged where the
// driver looks for it.
TEST(IppInstalledFile, IsSoundAndStaged)
{
    const std::vector<uint8_t> built = ReadFile(IPPDEF_FILE);
    ASSERT_GE(built.size(), 32u);
    tagPF_FILE_BLOCK file;
    ASSERT_EQ(FileBlock_Open(&file, built.data(), UInt32(built.size())), 0u);
    const ippcheck::Report report = ippcheck::Check(built, {{"QZ-71045K"}});
    EXPECT_TRUE(report.ok()) << report.problems.front();

    // Every module the file holds has a block for this scanner that the readers reach.
    for (UInt32 i = 0; i < file.moduleCount; ++i) {
        const UInt32 id = GetDwordIntel(file.directory + 16 * i);
        // The search leaves its result in the block it is given, where ModuleBlock_Open picks it
        // up, so each round works on a copy and file stays as opened.
        tagPF_FILE_BLOCK f = file;
        tagPF_MODULE_BLOCK module;
        ASSERT_EQ(FileBlock_Search(&f, id), 0u);
        ASSERT_EQ(ModuleBlock_Open(&module, &f), 0u);
        bool found = false;
        for (UInt32 p = 0; p < module.productCount; ++p)
            found |= std::memcmp(module.entries + 32 * p, kProduct, 16) == 0;
        EXPECT_TRUE(found) << std::hex << id;
    }
    EXPECT_EQ(ReadFile(IPPDEF_STAGED), built);
}

} // namespace
