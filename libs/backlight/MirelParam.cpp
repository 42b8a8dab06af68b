/*
 * Finds the tuning row for a product, kind and level and turns its words into fractions.
 * ReadTuning goes from file to module to product block to table, each opened from the one before,
 * and returns the first error it meets. The caller's tuning is written only after the row has
 * passed Sound.
 */
#include "libs/backlight/MirelParam.h"

#include "framework/filters/IntelOrder.h"
#include "framework/filters/ParamFileReader.h"

namespace mirel {

namespace {

// A row: u8 kind, u8 level, then seven u16: dark and bright level, the two shares, the level
// below which shadows are lifted, the strength and the cell size, all in thousandths.
Tuning FromRow(const UInt8* row)
{
    // Word k starts at byte 2 + 2k, so word 6 ends the 16-byte row; a stored 250 becomes 0.25.
    auto field = [&](int k) { return ippdef::GetWordIntel(row + 2 + 2 * k) / 1000.0; };
    return {field(0), field(1), field(2), field(3), field(4), field(5), field(6)};
}

// The correction divides by liftBelow, so it must be above 0.
bool Sound(const Tuning& t)
{
    return t.darkLevel > 0 && t.darkLevel < t.brightLevel && t.brightLevel < 1 && t.minDarkShare > 0 &&
           t.minDarkShare < 1 && t.minBrightShare > 0 && t.minBrightShare < 1 && t.liftBelow > 0 &&
           t.liftBelow < 1 && t.strength > 0 && t.strength <= 8 && t.cellShare > 0 && t.cellShare <= 0.5;
}

} // namespace

uint32_t ReadTuning(const void* data, uint32_t size, const char* productId, uint16_t kind, uint16_t level,
                    Tuning& tuning)
{
    using namespace ippdef;
    tagPF_FILE_BLOCK file;
    tagPF_MODULE_BLOCK module;
    tagPF_PRODUCT_BLOCK product;
    tagPF_TABLE table;
    if (UInt32 err = FileBlock_Open(&file, data, size))
        return err;
    if (UInt32 err = FileBlock_Search(&file, kModuleBackLight))
        return err;
    if (UInt32 err = ModuleBlock_Open(&module, &file))
        return err;
    if (UInt32 err = ModuleBlock_Search(&module, productId, 0))
        return err;
    if (UInt32 err = ProductBlock_Open(&product, &module, kBlockTag, kBlockVersion))
        return err;
    if (UInt32 err = ProductTable_First(&table, &product, kRowSize))
        return err;
    // The first matching row decides: if it is unsound the search ends with an error, and later
    // rows are not tried.
    for (UInt32 i = 0; const UInt8* row = ProductTable_Entry(&table, i); ++i)
        if (row[0] == kind && row[1] == level) {
            const Tuning t = FromRow(row);
            if (!Sound(t))
                return kPFProductBlock;
            tuning = t;
            return kPFNoError;
        }
    return kPFProductBlock;
}

} // namespace mirel
