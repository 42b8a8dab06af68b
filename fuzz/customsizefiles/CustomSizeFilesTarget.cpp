// The two custom-size files of a language's folder, as the user's folder may hold them, read
// into a purpose, read again, written back and read once more. The first byte picks the
// purpose (print, screen or both), the next two (big-endian) the length of the print file;
// the rest is the print file and then the screen file. Reading again makes no new item and
// changes nothing; what is written reads back as the same sizes.
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/CustomSizeFiles.h"
#include "fuzz/support/Files.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Write(const std::string& inPath, const uint8_t* inBytes, size_t inSize)
{
    std::ofstream(inPath, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(inBytes), std::streamsize(inSize));
}

struct SSize {
    UInt32 id;
    std::string name;
    double width, height;
    UInt32 units, pourType;
    bool operator==(const SSize&) const = default;
};

std::vector<SSize> CustomSizes(const CSimItem& inPurpose)
{
    std::vector<SSize> sizes;
    for (UInt32 i = 1; i <= inPurpose.GetSubItemCount(); ++i) {
        auto* size = dynamic_cast<COutputSizeItem*>((*inPurpose.GetSubItems())[ArrayIndexT(i)]);
        if (!size || !size->IsCustomItem())
            continue;
        Str255 name = {0};
        size->GetItemName(name);
        sizes.push_back({size->GetItemID(), std::string(reinterpret_cast<char*>(name + 1), name[0]), size->GetWidth(),
                         size->GetHeight(), size->GetUnits(), size->GetPourType()});
    }
    return sizes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static const UInt32 kPurposes[] = {0xA0000001, 0xA3000002, 0xA000000B};
    const UInt32 purposeID = kPurposes[data[0] % 3];
    const size_t printLength = std::min<size_t>((size_t(data[1]) << 8) | data[2], size - 3);
    const SCustomSizeFiles files{fuzz::ScratchFolder() + "/PCustomFile_English", fuzz::ScratchFolder() + "/SCustomFile_English"};
    Write(files.print, data + 3, printLength);
    Write(files.screen, data + 3 + printLength, size - 3 - printLength);

    const UInt8 name[] = {7, 'P', 'u', 'r', 'p', 'o', 's', 'e'};
    auto* purpose = new CPurposeItem(SSimItemDesc(purposeID, 0, name, UDataType(UInt32(300)), UDataType(UInt32(0)),
                                                  UDataType(UInt32(0)), 0));
    LoadCustomSizes(*purpose, files);
    const std::vector<SSize> first = CustomSizes(*purpose);
    if (first.size() > kCustomSizesPerSave)
        std::abort();
    const UInt32 registered = CSimItem::GetRegisteredCount();
    LoadCustomSizes(*purpose, files);
    if (CSimItem::GetRegisteredCount() != registered || CustomSizes(*purpose) != first)
        std::abort();
    if (SaveCustomSizes(*purpose, files) != noErr)
        std::abort();
    LoadCustomSizes(*purpose, files);
    if (CustomSizes(*purpose) != first)
        std::abort();
    CSimItem::Release();
    return 0;
}
