// Writes the seeds of the custom-size target with the item's own record writer: a print file
// of centimetre and inch sizes, a screen file, one at the editor's limits, then damaged
// copies (a size that is no number, a cut record, an empty slot, a repeated id, a name of the
// wrong length, a record of the other kind).
#include "framework/ui/pages/CSimItem.h"
#include "fuzz/customsizes/SeedRecord.h"
#include "fuzz/support/Files.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> File(uint8_t inKind, const std::vector<std::vector<uint8_t>>& inRecords)
{
    std::vector<uint8_t> out{inKind};
    for (const auto& r : inRecords)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = fuzz::SeedFolder(argc, argv);
    bool ok = true;
    const auto a4 = fuzz::CustomSizeRecord(0x47000001, "A4 portrait", 13230, 18711, kUnitsCentimetres, kPourTypePrint);
    const auto photo = fuzz::CustomSizeRecord(0x47000002, "5 x 7 in", 8000, 11200, kUnitsInches, kPourTypePrint);
    const auto banner = fuzz::CustomSizeRecord(0x47000004, "Banner", 48000, 1000, kUnitsCentimetres, kPourTypePrint);
    const auto hd = fuzz::CustomSizeRecord(0x47000400, "1920 x 1080", 1920, 1080, kUnitsPixels, kPourTypeScreen);
    const auto icon = fuzz::CustomSizeRecord(0x47000800, "Icon", 12, 12, kUnitsPixels, kPourTypeScreen);
    const auto strip = fuzz::CustomSizeRecord(0x47001000, "Strip", 2552, 48, kUnitsPixels, kPourTypeScreen);
    const auto nan = fuzz::CustomSizeRecord(0x47000008, "No number", std::nan(""), 100, kUnitsCentimetres, kPourTypePrint);
    const auto none = std::vector<uint8_t>(kAdvItemDescSize, 0);
    auto longName = a4;
    longName[8] = 64;
    ok &= fuzz::WriteSeed(folder, "print-cm-and-inches", File(0, {a4, photo, banner}));
    ok &= fuzz::WriteSeed(folder, "print-at-600-dpi", File(4, {a4, photo}));
    ok &= fuzz::WriteSeed(folder, "screen-limits", File(1, {hd, icon, strip}));
    ok &= fuzz::WriteSeed(folder, "damaged-not-a-number", File(0, {a4, nan, photo}));
    ok &= fuzz::WriteSeed(folder, "damaged-empty-slot-and-repeat", File(0, {none, a4, a4, photo}));
    ok &= fuzz::WriteSeed(folder, "damaged-name-length", File(0, {longName, photo}));
    ok &= fuzz::WriteSeed(folder, "damaged-other-kind", File(1, {a4, hd}));
    auto cut = File(0, {a4, photo, banner});
    cut.resize(1 + 210);
    ok &= fuzz::WriteSeed(folder, "damaged-cut-record", cut);
    return ok ? 0 : 1;
}
