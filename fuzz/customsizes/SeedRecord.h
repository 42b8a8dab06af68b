// One custom-size record as the item's own writer stores it, for the seed programs of the
// custom-size targets.
#pragma once

#include "framework/ui/pages/CSimItem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

inline std::vector<uint8_t> CustomSizeRecord(UInt32 inID, const std::string& inName, double inWidth, double inHeight,
                                             UInt32 inUnits, UInt32 inPourType)
{
    Str255 name = {UInt8(inName.size())};
    inName.copy(reinterpret_cast<char*>(name + 1), inName.size());
    COutputSizeItem item(SSimItemDesc(inID, 0, name, UDataType(inWidth), UDataType(inHeight), UDataType(inUnits), 0));
    item.SetPourType(inPourType);
    SAdvItemDesc stored;
    item.Flatten(&stored);
    std::vector<uint8_t> bytes(kAdvItemDescSize);
    CopyAdvItemDescBytes(stored, bytes.data());
    return bytes;
}

} // namespace fuzz
