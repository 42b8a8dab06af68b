// A custom-size file as the user's folder holds it: its records checked, the accepted ones made
// into items, shown in a menu and stored again. The first byte picks the kind of file (even:
// print, odd: screen) and, for print, the resolution the sizes are edited at; the rest is the
// file. An accepted record comes back from its item as the same bytes.
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/CustomSizeRecords.h"
#include "platform/ui/Menus.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const UInt32 kResolutions[] = {300, 150, 600, 72};
    const bool screen = data[0] & 1;
    const UInt32 pourType = screen ? kPourTypeScreen : kPourTypePrint;
    const UInt32 resolution = kResolutions[(data[0] >> 1) & 3];
    const std::vector<SAdvItemDesc> accepted = AcceptCustomSizeRecords(data + 1, size - 1, pourType, resolution);
    if (accepted.size() > kCustomSizesPerKind)
        std::abort();

    CSimItem purpose;
    for (const SAdvItemDesc& record : accepted) {
        COutputSizeItem* item = MakeCustomSizeItem(record);
        purpose.AddSubItem(item);
        SAdvItemDesc stored;
        item->Flatten(&stored);
        UInt8 bytes[kAdvItemDescSize];
        CopyAdvItemDescBytes(stored, bytes);
        const SAdvItemDesc again = ReadCustomSizeRecord(bytes);
        if (again.itemID != record.itemID || std::memcmp(again.name, record.name, size_t(record.name[0]) + 1) != 0 ||
            again.value1.AsDouble() != record.value1.AsDouble() || again.value2.AsDouble() != record.value2.AsDouble() ||
            again.value3.AsInteger() != record.value3.AsInteger() || again.pourType != record.pourType)
            std::abort();
    }
    if (MenuRef menu = NewMenu(400, reinterpret_cast<const unsigned char*>("\x05Sizes"))) {
        purpose.BuildMenu(menu, 0);
        if (CountMenuItems(menu) != accepted.size())
            std::abort();
        DisposeMenu(menu);
    }
    while (purpose.GetSubItemCount() > 0)
        purpose.RemoveSubItem((*purpose.GetSubItems())[1]);
    CSimItem::Release();
    return 0;
}
