// Writes the window record seeds through the record's own swap: a default record, one of an
// advanced window with its tone windows placed, then damaged copies (a byte short, a name
// length of 200, version 177, bounds inside out). The first byte says every tone window and
// section exists.
#include "framework/ui/main/SUiInfo.h"
#include "fuzz/support/Files.h"

#include <cstring>

namespace {

SUiInfo Record(bool inAdvanced)
{
    // The whole struct is zeroed, padding included, because Stored copies its raw bytes; otherwise
    // the seeds could differ from run to run.
    SUiInfo info;
    std::memset(&info, 0, sizeof info);
    info.version = kUiInfoVersion;
    info.pageMode = inAdvanced ? 1 : 0;
    // The target wants bounds[0] < bounds[2] and bounds[1] < bounds[3]; 60 < 700 and 40 < 940 hold
    // here.
    info.bounds[0] = 60, info.bounds[1] = 40, info.bounds[2] = 700, info.bounds[3] = 940;
    info.savedScale = (100u << 16) | 100u;
    info.removeDust[0] = info.removeDust[1] = 3;
    info.purposeIDs[0] = info.purposeIDs[1] = 0xA0000001;
    info.outputSizeIDs[0] = info.outputSizeIDs[1] = 0x4B000001;
    const SToneInfo tone = NeutralToneInfo(kToneInfoColor);
    SetUiToneInfo(info, tone);
    // Each slot moves by 16 in both coordinates, so no two windows coincide: slot 0 gets (700,
    // 60), slot 1 (684, 76).
    for (int i = 0; i < kUiToneWindowSlots; ++i)
        info.tonePositions[i][0] = 700 - 16 * i, info.tonePositions[i][1] = 60 + 16 * i;
    if (inAdvanced) {
        info.aspect[0] = SUiAspectEntry{1, {0, 0, 0}, 1.5, 0.6667};
        static const char kName[] = "Portrait.adc";
        // The first byte holds the length and the characters follow it. sizeof counts the closing
        // zero too, so 13 - 1 = 12 is stored.
        info.toneFile.name[0] = UInt8(sizeof kName - 1);
        std::memcpy(info.toneFile.name + 1, kName, sizeof kName - 1);
        info.sectionExpanded[0] = 1;
    }
    info.infoOnTop = 1;
    info.infoPosition[0] = info.infoPosition[1] = kInfoWindowNotPlaced;
    info.locale[0] = 7;
    std::memcpy(info.locale + 1, "English", 7);
    return info;
}

// Takes the record by value, so the swap changes a copy and the caller's record stays in host
// order.
std::vector<uint8_t> Stored(SUiInfo inInfo)
{
    SwapUiInfoFields(inInfo);
    // Bits 0 to 6 are set; the target reads tone windows from the low bits and the sections from
    // bit 6.
    std::vector<uint8_t> bytes{0x7F};
    const auto* raw = reinterpret_cast<const uint8_t*>(&inInfo);
    bytes.insert(bytes.end(), raw, raw + sizeof inInfo);
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = fuzz::SeedFolder(argc, argv);
    const std::vector<uint8_t> simple = Stored(Record(false));
    const std::vector<uint8_t> advanced = Stored(Record(true));
    std::vector<uint8_t> cut = advanced;
    cut.pop_back();
    std::vector<uint8_t> name = advanced;
    // The 1 skips the leading presence byte.
    name[1 + 58] = 200;
    std::vector<uint8_t> version = advanced;
    version[1 + 3] = 177;
    SUiInfo inside = Record(true);
    // Damaged before the swap rather than in the stored bytes: 30000 now lies beyond bounds[3],
    // which is 940.
    inside.bounds[1] = 30000;
    const bool ok = fuzz::WriteSeed(folder, "defaults", simple) && fuzz::WriteSeed(folder, "advanced", advanced) &&
                    fuzz::WriteSeed(folder, "a-byte-short", cut) && fuzz::WriteSeed(folder, "name-length-200", name) &&
                    fuzz::WriteSeed(folder, "version-177", version) &&
                    fuzz::WriteSeed(folder, "bounds-inside-out", Stored(inside));
    return ok ? 0 : 1;
}
