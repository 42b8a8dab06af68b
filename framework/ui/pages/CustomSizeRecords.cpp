/*
 * Turns the raw bytes of a custom-size file into records in host order and makes output-size items
 * from them. AcceptCustomSizeRecords drives the work: it reads each record, has
 * CheckCustomSizeRecord judge it alone, then applies the rules that depend on earlier records,
 * duplicates and the count per kind. MakeCustomSizeItem does no checking of its own and expects a
 * record that has passed.
 */
#include "framework/ui/pages/CustomSizeRecords.h"

#include "framework/engine/CScanner.h"
#include "framework/ui/pages/BigEndianFields.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/CustomSizeLimits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

namespace {

// Values the editor set exactly to a limit come back within rounding of it.
constexpr double kTolerance = 1e-6;

// Exactly one bit must be set, and it must be an allowed one: with 0110 allowed, 0100 passes,
// while 0110, 1000 and 0 fail.
bool OneBitWithin(UInt32 inBits, UInt32 inAllowed) { return std::popcount(inBits) == 1 && (inBits & ~inAllowed) == 0; }

}  // namespace

SAdvItemDesc ReadCustomSizeRecord(const UInt8* inBytes)
{
    SAdvItemDesc record;
    CopyAdvItemDescFromBytes(inBytes, record);
    // Every multi-byte field is swapped once, the two lengths as 64-bit values and the units as
    // 32-bit; the name is single bytes and stays as read. The checks below compare host-order
    // numbers, so they must come after this.
    pagefields::Swap32(&record.itemID);
    pagefields::Swap32(&record.nameIndex);
    pagefields::Swap64(record.value1.raw.data());
    pagefields::Swap64(record.value2.raw.data());
    pagefields::Swap32(record.value3.raw.data());
    pagefields::Swap32(&record.subItemMask);
    pagefields::Swap32(&record.pourType);
    return record;
}

// The first rule broken decides the fault returned. The size rules come before the ratio, which
// divides by a side and so needs both to be positive.
ECustomSizeFault CheckCustomSizeRecord(const SAdvItemDesc& inRecord, UInt32 inPourType, UInt32 inPrintResolution)
{
    const bool screen = inPourType == kPourTypeScreen;
    if (!screen && inPourType != kPourTypePrint)
        return ECustomSizeFault::kPourType;
    const UInt32 id = inRecord.itemID;
    const UInt32 ownBits = screen ? kCustomScreenBits : kCustomPrintBits;
    // The whole top byte must equal the category, so an id with further category bits is refused
    // too.
    if ((id & 0xFF000000) != kCustomItemCategory || !OneBitWithin(id & kItemOwnMask, ownBits))
        return ECustomSizeFault::kID;
    if (inRecord.name[0] == 0 || inRecord.name[0] > 63)
        return ECustomSizeFault::kName;
    const UInt32 units = inRecord.value3.AsInteger();
    if (screen ? units != kUnitsPixels : (units != kUnitsInches && units != kUnitsCentimetres))
        return ECustomSizeFault::kUnits;
    if (inRecord.pourType != inPourType)
        return ECustomSizeFault::kPourType;
    const double width = inRecord.value1.AsDouble(), height = inRecord.value2.AsDouble();
    // NaN compares false with everything, so the tests against 0 would let it through; isfinite
    // catches it here.
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return ECustomSizeFault::kSize;
    // Pixels at the resolution the editor works at.
    const double resolution = screen ? double(CScanner::GetDPI(kPixelSizeResolution, 0))
                                     : double(inPrintResolution ? inPrintResolution : 300);
    // Print sizes are stored as dots at 1600 dpi: 1600 dots at a print resolution of 300 become
    // 300 pixels, one inch. Screen sizes are already pixels.
    const double scale = screen ? 1.0 : resolution / double(CScanner::GetDPI(kStoredSizeResolution, 0));
    const double w = width * scale, h = height * scale;
    const auto within = [&](double inValue, bool inWidth) {
        const double low = CustomSizeLimit(kCropRowSmallest, inWidth, resolution), high = CustomSizeLimit(kCropRowLargest, inWidth, resolution);
        // The tolerance is relative, a millionth of the limit, so it works alike for small and
        // large limits: a minimum of 48 accepts 47.99996.
        return inValue >= low * (1 - kTolerance) && inValue <= high * (1 + kTolerance);
    };
    if (!within(w, true) || !within(h, false))
        return ECustomSizeFault::kSize;
    const double ratio = w >= h ? w / h : h / w;
    // Both sides of the limit are taken at the same resolution of 1, which cancels out and leaves
    // a pure ratio.
    const double limit = w >= h ? CustomSizeLimit(kCropRowLongSide, true, 1) / CustomSizeLimit(kCropRowShortSide, false, 1)
                                : CustomSizeLimit(kCropRowLongSide, false, 1) / CustomSizeLimit(kCropRowShortSide, true, 1);
    if (ratio > limit * (1 + kTolerance))
        return ECustomSizeFault::kRatio;
    return ECustomSizeFault::kNone;
}

std::vector<SAdvItemDesc> AcceptCustomSizeRecords(const UInt8* inBytes, size_t inLength, UInt32 inPourType,
                                                  UInt32 inPrintResolution, std::vector<ECustomSizeFault>* outFaults)
{
    std::vector<SAdvItemDesc> accepted;
    if (!inBytes)
        return accepted;
    std::set<UInt32> ids;
    // Only whole records are read: 250 bytes hold two, and the last 42 are passed over. An empty
    // file gives an empty list.
    for (size_t at = 0; at + kAdvItemDescSize <= inLength; at += kAdvItemDescSize) {
        const SAdvItemDesc record = ReadCustomSizeRecord(inBytes + at);
        // An empty slot is not a fault, so it is not reported and takes none of the kind's places.
        if (record.itemID == 0)
            continue;
        ECustomSizeFault fault = CheckCustomSizeRecord(record, inPourType, inPrintResolution);
        // Only ids of accepted records are remembered, so a refused record does not block a later
        // good one with the same id. A repeated id is reported as a duplicate even when the list
        // is already full.
        if (fault == ECustomSizeFault::kNone && ids.count(record.itemID))
            fault = ECustomSizeFault::kDuplicate;
        if (fault == ECustomSizeFault::kNone && accepted.size() >= kCustomSizesPerKind)
            fault = ECustomSizeFault::kTooMany;
        if (fault != ECustomSizeFault::kNone) {
            if (outFaults)
                outFaults->push_back(fault);
            continue;
        }
        ids.insert(record.itemID);
        accepted.push_back(record);
    }
    return accepted;
}

// The constructor puts the new item into the registry, and CSimItem::Release deletes it there, so
// the caller must not treat the pointer as its own to keep.
COutputSizeItem* MakeCustomSizeItem(const SAdvItemDesc& inRecord)
{
    SSimItemDesc desc(inRecord.itemID, 0, inRecord.name, inRecord.value1, inRecord.value2,
                      UDataType(inRecord.value3.AsInteger()), 0);
    auto* item = new COutputSizeItem(desc);
    // The descriptor carries no pour type and a new item starts at 0, so without this call saving
    // would find the item in neither kind.
    item->SetPourType(inRecord.pourType);
    return item;
}
