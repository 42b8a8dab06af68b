// Writes the seeds of the custom-size files target with the item's own record writer: print
// and screen files for each kind of purpose, one at the limits, a file cut short and one with
// damaged records among good ones.
#include "framework/ui/pages/CSimItem.h"
#include "fuzz/customsizes/SeedRecord.h"
#include "fuzz/support/Files.h"

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Input(uint8_t inPurpose, const std::vector<std::vector<uint8_t>>& inPrint,
                           const std::vector<std::vector<uint8_t>>& inScreen, size_t inCut = 0)
{
    std::vector<uint8_t> print, screen;
    for (const auto& r : inPrint)
        print.insert(print.end(), r.begin(), r.end());
    for (const auto& r : inScreen)
        screen.insert(screen.end(), r.begin(), r.end());
    if (inCut)
        print.resize(inCut);
    std::vector<uint8_t> out{inPurpose, uint8_t(print.size() >> 8), uint8_t(print.size())};
    out.insert(out.end(), print.begin(), print.end());
    out.insert(out.end(), screen.begin(), screen.end());
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = fuzz::SeedFolder(argc, argv);
    const auto card = fuzz::CustomSizeRecord(0x47000001, "Card 10 x 15", 6299.2, 9448.8, kUnitsCentimetres, kPourTypePrint);
    const auto poster = fuzz::CustomSizeRecord(0x47000002, "Poster", 17600, 27200, kUnitsInches, kPourTypePrint);
    const auto hd = fuzz::CustomSizeRecord(0x47000400, "Full HD", 1920, 1080, kUnitsPixels, kPourTypeScreen);
    const auto strip = fuzz::CustomSizeRecord(0x47000800, "Strip", 2552, 48, kUnitsPixels, kPourTypeScreen);
    auto longName = poster;
    longName[8] = 90;
    bool ok = true;
    ok &= fuzz::WriteSeed(folder, "print-purpose", Input(0, {card, poster}, {hd}));
    ok &= fuzz::WriteSeed(folder, "screen-purpose", Input(1, {card}, {hd, strip}));
    ok &= fuzz::WriteSeed(folder, "both-kinds", Input(2, {card, poster}, {hd, strip}));
    ok &= fuzz::WriteSeed(folder, "print-file-of-210-bytes", Input(0, {card, poster, hd}, {}, 210));
    ok &= fuzz::WriteSeed(folder, "damaged-among-good", Input(2, {card, longName, poster}, {card, hd}));
    return ok ? 0 : 1;
}
