/*
 * Tests the lookup that leads from the bytes of a parameter file to one product's tables: open the
 * file, search its directory, open the module, search its products, open the product block, then
 * walk the tables. Each step needs the cursor set by the one before, and LocateGrain runs the
 * chain up to the product block. StandardModules describes the file, crafted::Build lays it out
 * and records the offsets, and AtOddAddress shifts it by one byte. The list of damages serves
 * twice, for the error the chain reports and for ParamFile_Check, which judges the file as a
 * whole. The byte-order helpers are tested last.
 */
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/filters/IntelOrder.h"
#include "framework/filters/ParamFileReader.h"
#include "framework/filters/tests/CraftedParamFile.h"

using namespace ippdef;
using crafted::Put16;
using crafted::Put32;

namespace {

const char kProduct[] = "QZ-71045K       ";  // the model's code and seven blanks
// Nine characters, seven blanks and the closing NUL make 17. The product search compares 16 bytes,
// so a wrong number of blanks would break the match.
static_assert(sizeof kProduct == 17);

// The stamps of all products in the file differ, so the stamp read back tells which entry was
// chosen.
constexpr uint32_t kStamp = 0x20261216;

// Directory: a grain module with a non-zero subId first, the dust module, then the grain
// module readers take. The grain products: another model, the right model with another option,
// the right model with a variant, then the entry a reader takes.
std::vector<crafted::Module> StandardModules()
{
    using crafted::Table;
    // Joins the tables without gaps, since the walk expects the next head right behind the last
    // entry.
    auto body = [](std::vector<std::vector<uint8_t>> tables) {
        std::vector<uint8_t> b;
        for (auto& t : tables)
            b.insert(b.end(), t.begin(), t.end());
        return b;
    };
    return {
        {kModuleGrainReduction, 1, {{"QZ-71045K", 111, 0, 0, "GGPPSB", 0x20000, Table(1, 16)}}},
        {kModuleDustRemoval, 0, {{"QZ-71045K", 222, 0, 0, "FTPPSB", 0x20001, Table(2, 16)}}},
        {kModuleGrainReduction, 0,
         {{"QZ-00000X", 1, 0, 0, "GGPPSB", 0x20000, Table(1, 16)},
          {"QZ-71045K", 2, 0, 1, "GGPPSB", 0x20000, Table(1, 16)},
          {"QZ-71045K", 3, 1, 0, "GGPPSB", 0x20000, Table(1, 16)},
          {"QZ-71045K", kStamp, 0, 0, "GGPPSB", 0x20000, body({Table(3, 16), Table(2, 32)})}}},
    };
}

// The file image at an odd address, so no field is aligned.
struct Image {
    std::vector<uint8_t> storage;
    // Skips the pad byte. The vector's own buffer is aligned, so one byte further on is an odd
    // address.
    const uint8_t* data() const { return storage.data() + 1; }
    uint32_t size() const { return uint32_t(storage.size() - 1); }
};

Image AtOddAddress(const std::vector<uint8_t>& file)
{
    Image image;
    image.storage.push_back(0xEE);
    image.storage.insert(image.storage.end(), file.begin(), file.end());
    return image;
}

// The product is meaningful only when error is 0. It points into the image, which has to outlive
// it.
struct Located {
    UInt32 error = 0;
    tagPF_PRODUCT_BLOCK product;
};

// The whole chain for the grain module's block of this scanner.
Located LocateGrain(const void* data, UInt32 size, const char* productId = kProduct,
                    UInt16 option = 0)
{
    Located r;
    tagPF_FILE_BLOCK file;
    tagPF_MODULE_BLOCK module;
    // The order is fixed, because each call reads the cursor filled by the one before. The ||
    // stops at the first non-zero status, and that one stays in error. The file and module cursors
    // end with this function, while tests go on to walk the product's tables.
    if ((r.error = FileBlock_Open(&file, data, size)) ||
        (r.error = FileBlock_Search(&file, kModuleGrainReduction)) ||
        (r.error = ModuleBlock_Open(&module, &file)) ||
        (r.error = ModuleBlock_Search(&module, productId, option)) ||
        (r.error = ProductBlock_Open(&r.product, &module, "GGPPSB  ", 0x20000)))
        return r;
    return r;
}

TEST(ParamFileReader, FindsTheEntryThatMatchesEveryField)
{
    crafted::Layout layout;
    const Image image = AtOddAddress(crafted::Build(StandardModules(), &layout));
    const std::vector<uint8_t> before = image.storage;

    tagPF_FILE_BLOCK file;
    ASSERT_EQ(FileBlock_Open(&file, image.data(), image.size()), 0u);
    EXPECT_EQ(file.moduleCount, 3u);
    ASSERT_EQ(FileBlock_Search(&file, kModuleGrainReduction), 0u);
    EXPECT_EQ(file.index, 2u) << "an entry with a non-zero subId is skipped";
    tagPF_MODULE_BLOCK module;
    ASSERT_EQ(ModuleBlock_Open(&module, &file), 0u);
    EXPECT_EQ(module.base, image.data() + layout.moduleBlock[2]);
    EXPECT_EQ(module.productCount, 4u);
    ASSERT_EQ(ModuleBlock_Search(&module, kProduct, 0), 0u);
    EXPECT_EQ(module.index, 3u) << "other code, other option and a variant are passed over";
    tagPF_PRODUCT_BLOCK product;
    ASSERT_EQ(ProductBlock_Open(&product, &module, "GGPPSB  ", 0x20000), 0u);
    EXPECT_EQ(product.timeStamp, kStamp);
    EXPECT_EQ(product.base, image.data() + layout.productBlock[2][3]);

    tagPF_TABLE table;
    ASSERT_EQ(ProductTable_First(&table, &product, 16), 0u);
    EXPECT_EQ(table.entryCount, 3u);
    // Table fills entry i with the byte i + 1, so a 3 in the last byte of entry 2 confirms both
    // the start and the entry size.
    EXPECT_EQ(ProductTable_Entry(&table, 2)[15], 3);
    EXPECT_EQ(ProductTable_Entry(&table, 3), nullptr);
    ASSERT_EQ(ProductTable_Next(&table, 32), 0u);
    EXPECT_EQ(table.entryCount, 2u);
    EXPECT_EQ(ProductTable_Entry(&table, 1)[31], 2);
    EXPECT_EQ(ProductTable_Next(&table, 16), kPFProductBlock) << "the trailer is not a table";

    EXPECT_EQ(image.storage, before) << "readers change nothing";
}

TEST(ParamFileReader, OptionAndOtherModules)
{
    const Image image = AtOddAddress(crafted::Build(StandardModules()));
    Located r = LocateGrain(image.data(), image.size(), kProduct, 1);
    ASSERT_EQ(r.error, 0u);
    EXPECT_EQ(r.product.timeStamp, 2u);
    EXPECT_EQ(r.product.devTypeOption, 1u);

    tagPF_FILE_BLOCK file;
    tagPF_MODULE_BLOCK module;
    tagPF_PRODUCT_BLOCK product;
    ASSERT_EQ(FileBlock_Open(&file, image.data(), image.size()), 0u);
    ASSERT_EQ(FileBlock_Search(&file, kModuleDustRemoval), 0u);
    ASSERT_EQ(ModuleBlock_Open(&module, &file), 0u);
    ASSERT_EQ(ModuleBlock_Search(&module, kProduct, 0), 0u);
    EXPECT_EQ(ProductBlock_Open(&product, &module, "GGPPSB  ", 0x20000), kPFProductBlock)
        << "another module's tag";
    // The failed open leaves the module cursor usable: the same entry opens with its own tag and
    // version.
    EXPECT_EQ(ProductBlock_Open(&product, &module, "FTPPSB  ", 0x20001), 0u);
}

TEST(ParamFileReader, ProductCodeMatchesAllSixteenBytes)
{
    const Image image = AtOddAddress(crafted::Build(StandardModules()));
    // The seven elements without an initializer are zero, and zeros do not equal the blanks stored
    // in the file.
    const char unpadded[16] = {'Q', 'Z', '-', '7', '1', '0', '4', '5', 'K'};  // NUL padding
    EXPECT_EQ(LocateGrain(image.data(), image.size(), unpadded).error, kPFNoProduct);
    EXPECT_EQ(LocateGrain(image.data(), image.size(), "qz-71045k       ").error, kPFNoProduct);
    EXPECT_EQ(LocateGrain(image.data(), image.size(), kProduct, 7).error, kPFNoProduct);
}

TEST(ParamFileReader, FailedSearchLeavesTheCursorAtTheFirstEntry)
{
    const Image image = AtOddAddress(crafted::Build(StandardModules()));
    tagPF_FILE_BLOCK file;
    ASSERT_EQ(FileBlock_Open(&file, image.data(), image.size()), 0u);
    ASSERT_EQ(FileBlock_Search(&file, kModuleDustRemoval), 0u);
    EXPECT_EQ(FileBlock_Search(&file, kModuleUnsharpMask), kPFNoModule);
    // The cursor stood on entry 1 after the search that succeeded; the failed one puts it back to
    // 0 and does not leave it there or at the end.
    EXPECT_EQ(file.index, 0u);
    EXPECT_EQ(file.current, file.directory);

    ASSERT_EQ(FileBlock_Search(&file, kModuleGrainReduction), 0u);
    tagPF_MODULE_BLOCK module;
    ASSERT_EQ(ModuleBlock_Open(&module, &file), 0u);
    ASSERT_EQ(ModuleBlock_Search(&module, kProduct, 1), 0u);
    EXPECT_EQ(module.index, 1u);
    EXPECT_EQ(ModuleBlock_Search(&module, "QZ-99999Z       ", 0), kPFNoProduct);
    EXPECT_EQ(module.index, 0u);
    EXPECT_EQ(module.current, module.entries);
}

TEST(ParamFileReader, NoData)
{
    tagPF_FILE_BLOCK file;
    const uint8_t byte = 0;
    EXPECT_EQ(FileBlock_Open(&file, nullptr, 100), kPFNoData);
    EXPECT_EQ(FileBlock_Open(&file, &byte, 0), kPFNoData);
    // Both opens above failed, so the cursor has no file behind it, and the search has to notice
    // that.
    EXPECT_EQ(FileBlock_Search(&file, kModuleGrainReduction), kPFNoData) << "unbound cursor";
}

// One damaged field (or cut) of the standard file and the first error the chain reports.
struct Damage {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::function<void(std::vector<uint8_t>&, const crafted::Layout&)> apply;
    UInt32 expected;
};

// GoogleTest finds this function through the namespace of Damage, so it has to stay beside the
// type; without it a failure would print raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, GivesTheErrorOfItsLevel)
{
    crafted::Layout layout;
    std::vector<uint8_t> file = crafted::Build(StandardModules(), &layout);
    // The damage comes before the copy to an odd address, because it may change the file's length.
    GetParam().apply(file, layout);
    const Image image = AtOddAddress(file);
    EXPECT_EQ(LocateGrain(image.data(), image.size()).error, GetParam().expected);
}

// The grain module readers take is the third; its chosen product entry the fourth.
constexpr size_t kM = 2, kP = 3;

// Keeps the size field at offset 12 in step with the new length, so the size comparison passes and
// a later check has to find the cut. Below 16 bytes the field is not whole and is left alone.
void SetSize(std::vector<uint8_t>& f, size_t newSize)
{
    f.resize(newSize);
    if (newSize >= 16)
        Put32(f, 12, uint32_t(newSize));
}

// The chosen product block is the last in the file, so the trailer cases count back from f.size():
// the tag lies 16 to 9 bytes before the end, the FFFFFFFF mark 8 to 5, and the last four bytes
// hold /end.
const Damage kDamages[] = {
    {"magic", [](auto& f, auto&) { f[7] = 'X'; }, kPFBadHeader},
    {"version", [](auto& f, auto&) { Put32(f, 8, 0x00020000); }, kPFBadHeader},
    {"cut_in_magic", [](auto& f, auto&) { f.resize(6); }, kPFBadHeader},
    {"file_size_one_more", [](auto& f, auto&) { Put32(f, 12, uint32_t(f.size() + 1)); },
     kPFFileSize},
    {"file_size_one_less", [](auto& f, auto&) { Put32(f, 12, uint32_t(f.size() - 1)); },
     kPFFileSize},
    {"cut_in_size", [](auto& f, auto&) { f.resize(14); }, kPFFileSize},
    {"header_cut_off", [](auto& f, auto&) { SetSize(f, 24); }, kPFFileSize},
    {"module_count_0", [](auto& f, auto&) { Put32(f, 16, 0); }, kPFNoModule},
    {"missing_module",
     [](auto& f, auto& l) {
         // Both grain entries lose the id here; the next case keeps the id but leaves no grain
         // entry with subId 0.
         Put32(f, l.directoryEntry[0], kModuleUnsharpMask);
         Put32(f, l.directoryEntry[kM], kModuleUnsharpMask);
     },
     kPFNoModule},
    {"only_entry_has_sub_id",
     [](auto& f, auto& l) { Put16(f, l.directoryEntry[kM] + 4, 2); }, kPFNoModule},
    {"directory_past_end", [](auto& f, auto& l) {
         // With the id gone the search runs on through the directory. 0xFFFFFFFF entries of 16
         // bytes plus the 32-byte header come to 16 in 32-bit arithmetic, so a bound computed that
         // way would seem to fit the file.
         Put32(f, l.directoryEntry[kM], kModuleUnsharpMask);
         Put32(f, 16, 0xFFFFFFFF);
     }, kPFNoModule},
    {"directory_cut_by_file",
     [](auto& f, auto& l) { SetSize(f, l.directoryEntry[kM] + 8); }, kPFNoModule},
    {"module_tag", [](auto& f, auto& l) { f[l.moduleBlock[kM] + 4] = 'X'; }, kPFModuleTag},
    {"module_id_differs",
     [](auto& f, auto& l) { Put32(f, l.moduleBlock[kM] + 8, kModuleDustRemoval); },
     kPFNoModule},
    {"module_size_differs",
     [](auto& f, auto& l) { Put32(f, l.moduleBlock[kM] + 12, 64); }, kPFModuleSize},
    {"module_offset_past_end",
     [](auto& f, auto& l) { Put32(f, l.directoryEntry[kM] + 12, uint32_t(f.size() - 8)); },
     kPFModuleSize},
    {"module_offset_huge",
     [](auto& f, auto& l) { Put32(f, l.directoryEntry[kM] + 12, 0xFFFFFFF0); }, kPFModuleSize},
    {"module_size_past_end",
     [](auto& f, auto& l) {
         // One byte beyond the file. Entry and block header get the same value, so they agree and
         // only the bounds are wrong.
         const uint32_t size = uint32_t(f.size() - l.moduleBlock[kM] + 1);
         Put32(f, l.directoryEntry[kM] + 8, size);
         Put32(f, l.moduleBlock[kM] + 12, size);
     },
     kPFModuleSize},
    {"module_size_below_header",
     [](auto& f, auto& l) {
         // The two sizes agree again, but 16 bytes cannot hold the 32-byte module header.
         Put32(f, l.directoryEntry[kM] + 8, 16);
         Put32(f, l.moduleBlock[kM] + 12, 16);
     },
     kPFModuleSize},
    {"product_count_0", [](auto& f, auto& l) { Put32(f, l.moduleBlock[kM] + 16, 0); },
     kPFNoProduct},
    {"product_entries_past_block",
     [](auto& f, auto& l) {
         // The broken code keeps the search from stopping at the right entry. The new count times
         // 32 bytes is exactly 2 to the 32nd, which is 0 in 32-bit arithmetic.
         f[l.productEntry[kM][kP]] = 'X';
         Put32(f, l.moduleBlock[kM] + 16, 0x08000000);
     },
     kPFModuleSize},
    {"product_tag",
     [](auto& f, auto& l) { f[l.productBlock[kM][kP] + 2] = 'H'; }, kPFProductBlock},
    {"product_version",
     [](auto& f, auto& l) { Put32(f, l.productBlock[kM][kP] + 8, 0x20001); }, kPFProductBlock},
    {"product_size_differs",
     [](auto& f, auto& l) { Put32(f, l.productBlock[kM][kP] + 12, 48); }, kPFProductSize},
    {"product_offset_past_module",
     [](auto& f, auto& l) {
         // Leaves 20 bytes between the block's start and the module's end, too few for the 32-byte
         // block head.
         Put32(f, l.productEntry[kM][kP] + 28, uint32_t(f.size() - l.moduleBlock[kM] - 20));
     },
     kPFProductSize},
    {"product_offset_huge",
     [](auto& f, auto& l) { Put32(f, l.productEntry[kM][kP] + 28, 0xFFFFFFF8); },
     kPFProductSize},
    {"product_size_past_module",
     [](auto& f, auto& l) {
         // The block's 192 bytes already run to the end of the module, so 16 more reach beyond it.
         const uint32_t size = uint32_t(f.size() - l.productBlock[kM][kP] + 16);
         Put32(f, l.productEntry[kM][kP] + 24, size);
         Put32(f, l.productBlock[kM][kP] + 12, size);
     },
     kPFProductSize},
    {"product_size_below_framing",
     [](auto& f, auto& l) {
         // Less than the 48 bytes that head and trailer take together.
         Put32(f, l.productEntry[kM][kP] + 24, 40);
         Put32(f, l.productBlock[kM][kP] + 12, 40);
     },
     kPFProductSize},
    {"trailer_tag", [](auto& f, auto& l) { f[f.size() - 9] = 'x'; }, kPFProductBlock},
    {"trailer_end_mark", [](auto& f, auto& l) { f[f.size() - 6] = 0xFE; }, kPFProductBlock},
    {"trailer_end_text", [](auto& f, auto& l) { f[f.size() - 1] = 'D'; }, kPFProductBlock},
};

INSTANTIATE_TEST_SUITE_P(ParamFileReader, DamagedFile, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// The check of the whole file before any reader runs: every damage above that a reader meets
// is found (the entry a search skips is no damage), and so is a count, offset or size that keeps
// every block in bounds but leaves bytes unclaimed or claims them twice.
TEST(ParamFileCheck, FindsEveryLevelsDamageAndABrokenLayout)
{
    crafted::Layout layout;
    const std::vector<uint8_t> standard = crafted::Build(StandardModules(), &layout);
    const Image sound = AtOddAddress(standard);
    EXPECT_EQ(ParamFile_Check(sound.data(), sound.size()), kPFNoError);
    for (const Damage& d : kDamages) {
        std::vector<uint8_t> file = standard;
        d.apply(file, layout);
        const Image image = AtOddAddress(file);
        const UInt32 result = ParamFile_Check(image.data(), image.size());
        if (std::string(d.name) == "only_entry_has_sub_id")
            EXPECT_EQ(result, kPFNoError) << d.name;
        else
            EXPECT_NE(result, kPFNoError) << d.name;
    }
    struct Layout {
        const char* name;
        std::function<void(std::vector<uint8_t>&, const crafted::Layout&)> apply;
        UInt32 expected;
    };
    // In the first four cases some bytes belong to no block or to two. With a module count of 2,
    // for example, the third module's block is left over; with a product count of 3 the fourth
    // product's block is.
    const Layout layouts[] = {
        {"a module fewer", [](auto& f, auto&) { Put32(f, 16, 2); }, kPFModuleSize},
        {"a product fewer", [](auto& f, auto& l) { Put32(f, l.moduleBlock[kM] + 16, 3); }, kPFProductSize},
        {"bytes after the last block",
         [](auto& f, auto&) {
             // The size field grows with the file, so the lengths agree and only the 16 spare
             // bytes are wrong.
             f.resize(f.size() + 16, 0);
             Put32(f, 12, uint32_t(f.size()));
         },
         kPFModuleSize},
        {"two entries on one block",
         [](auto& f, auto& l) {
             // The third entry now points at the second product's block, which is claimed twice
             // while the third block is claimed by none.
             for (size_t at : {size_t(24), size_t(28)})  // size and offset of the third product's entry
                 std::memcpy(&f[l.productEntry[kM][2] + at], &f[l.productEntry[kM][1] + at], 4);
         },
         kPFProductSize},
        {"an unframed product past its module",
         [](auto& f, auto& l) {
             Put32(f, l.directoryEntry[1], 0x10500);  // dust's block, read as an unframed module
             // The block header gets the same id as the directory entry, so the two agree and the
             // product's size is what is wrong.
             Put32(f, l.moduleBlock[1] + 8, 0x10500);
             Put32(f, l.productEntry[1][0] + 24, 0x7FFFFFFF);
         },
         kPFProductSize},
    };
    for (const Layout& c : layouts) {
        std::vector<uint8_t> file = standard;
        c.apply(file, layout);
        const Image image = AtOddAddress(file);
        EXPECT_EQ(ParamFile_Check(image.data(), image.size()), c.expected) << c.name;
    }
}

// Tables whose counts reach beyond the body: the walk stops with 216 before reading past it.
TEST(ParamFileReader, TableWalkStaysInsideTheBody)
{
    crafted::Layout layout;
    std::vector<uint8_t> f = crafted::Build(StandardModules(), &layout);
    const size_t firstHead = layout.productBlock[kM][kP] + 32;
    // The first table takes a 16-byte head and three entries of 16, so the second starts 64 bytes
    // further on.
    const size_t secondHead = firstHead + 16 + 3 * 16;

    struct Case {
        const char* name;
        size_t at;
        uint32_t count;
        bool first;  // fails on the first table, else on the second
    } cases[] = {
        {"first_count_one_too_many", firstHead, 4, false},  // swallows the second head
        {"first_count_huge", firstHead, 0xFFFFFFFF, true},
        {"second_count_one_too_many", secondHead, 3, false},
        {"second_count_into_trailer", secondHead, 0x10000000, false},
    };
    // With a count of 4 the first table ends 16 bytes past the second head. The next head is then
    // read from entry bytes that are all 1, which makes a count of 0x01010101. A second count of 3
    // needs 96 bytes where the body has 64, and 0x10000000 times 32 is 0 in 32-bit arithmetic.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> damaged = f;
        Put32(damaged, c.at, c.count);
        const Image image = AtOddAddress(damaged);
        Located r = LocateGrain(image.data(), image.size());
        ASSERT_EQ(r.error, 0u) << "framing is still sound";
        tagPF_TABLE table;
        const UInt32 first = ProductTable_First(&table, &r.product, 16);
        if (c.first) {
            EXPECT_EQ(first, kPFProductBlock);
            continue;
        }
        ASSERT_EQ(first, 0u);
        EXPECT_EQ(ProductTable_Next(&table, 32), kPFProductBlock);
        // A refused step leaves the cursor without entries, not on the table before.
        EXPECT_EQ(table.entries, nullptr);
    }
}

TEST(ParamFileReader, SixteenBitTableCount)
{
    std::vector<uint8_t> body = crafted::Table(2, 16);
    Put32(body, 0, 0xABCD0002);  // only the low 16 bits count
    crafted::Product p{"QZ-71045K", 5, 0, 0, "GGPPSB", 0x20000, body};
    const Image image = AtOddAddress(crafted::Build({{kModuleGrainReduction, 0, {p}}}));
    Located r = LocateGrain(image.data(), image.size());
    ASSERT_EQ(r.error, 0u);
    tagPF_TABLE table;
    // All four bytes taken as the count give 0xABCD0002 entries, far more than the body holds.
    EXPECT_EQ(ProductTable_First(&table, &r.product, 16), kPFProductBlock);
    // The last argument is the width of the count in bytes; with 2 the upper half is ignored.
    ASSERT_EQ(ProductTable_First(&table, &r.product, 16, 2), 0u);
    EXPECT_EQ(table.entryCount, 2u);
}

TEST(ParamFileReader, IntelOrderAtAnyAddress)
{
    uint8_t bytes[7] = {0};
    SetDwordIntel(bytes + 1, 0x12345678);
    SetWordIntel(bytes + 5, 0xBEEF);
    EXPECT_EQ(bytes[1], 0x78);
    EXPECT_EQ(bytes[4], 0x12);
    EXPECT_EQ(bytes[5], 0xEF);
    EXPECT_EQ(GetDwordIntel(bytes + 1), 0x12345678u);
    EXPECT_EQ(GetWordIntel(bytes + 5), 0xBEEF);
    // Reads bytes 2 to 5, which hold 56, 34, 12 and EF in hex, lowest first, across the border
    // between the two fields.
    EXPECT_EQ(GetDwordIntel(bytes + 2), 0xEF123456u);
}

} // namespace
