// The three kinds of item: purposes, image sources and output sizes, their names from the
// driver's string lists, and the stored record of an output size.
#include "framework/ui/pages/CSimItem.h"

#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/ui/pages/BigEndianFields.h"
#include "platform/resources/MacResources.h"

namespace {

constexpr SInt16 kImageSourceNames = 17080;
constexpr SInt16 kPurposeNames = 17081;
constexpr SInt16 kOutputSizeNames = 17082;

// An item without a name of its own takes the one its descriptor points at.
void NameFromList(CSimItem& ioItem, const SSimItemDesc& inDesc, SInt16 inList)
{
    if (inDesc.name[0] != 0)
        return;
    StCurResAndSetLVResFile driverResources;
    Str255 name = {0};
    // The index is narrowed to 16 bits for GetIndString, so larger ones are kept out: 65537 would
    // wrap to entry 1. An index outside 1 to 32767 leaves the name empty, and that empty name is
    // still set.
    if (inDesc.nameIndex > 0 && inDesc.nameIndex <= 0x7FFF)
        GetIndString(name, inList, SInt16(inDesc.nameIndex));
    ioItem.SetItemName(name);
}

}  // namespace

CPurposeItem::CPurposeItem(const SSimItemDesc& inDesc) : CSimItem(inDesc), mResolution(inDesc.value1.AsInteger())
{
    NameFromList(*this, inDesc, kPurposeNames);
}

CImageSourceItem::CImageSourceItem(const SSimItemDesc& inDesc) : CSimItem(inDesc), mFlags(inDesc.value1.AsInteger())
{
    NameFromList(*this, inDesc, kImageSourceNames);
}

// Width and height are read as doubles but the units as an integer, the same layout Flatten
// writes. The pour type has no place in SSimItemDesc, so it is not set from there.
COutputSizeItem::COutputSizeItem(const SSimItemDesc& inDesc)
    : CSimItem(inDesc), mWidth(inDesc.value1.AsDouble()), mHeight(inDesc.value2.AsDouble()),
      mUnits(inDesc.value3.AsInteger())
{
    NameFromList(*this, inDesc, kOutputSizeNames);
}

COutputSizeItem::COutputSizeItem(const COutputSizeItem& inOriginal)
    : CSimItem(inOriginal), mSwap(inOriginal.mSwap), mWidth(inOriginal.mWidth), mHeight(inOriginal.mHeight),
      mUnits(inOriginal.mUnits), mPourType(inOriginal.mPourType)
{
}

void COutputSizeItem::Flatten(SAdvItemDesc* outRecord)
{
    if (!outRecord)
        return;
    *outRecord = SAdvItemDesc();
    // The base part is written first, so the values set below replace anything it leaves in them.
    CSimItem::Flatten(outRecord);
    outRecord->value1 = UDataType(mWidth);
    outRecord->value2 = UDataType(mHeight);
    outRecord->value3 = UDataType(mUnits);
    outRecord->pourType = mPourType;
    FlattenSwapHostToBig(outRecord);
}

void COutputSizeItem::FlattenSwapHostToBig(SAdvItemDesc* ioRecord)
{
    if (!ioRecord)
        return;
    pagefields::Swap64(ioRecord->value1.raw.data());
    pagefields::Swap64(ioRecord->value2.raw.data());
    // The units fill just the first four bytes, so a 64-bit swap would move them into the zero
    // word: 5 is stored as 00 00 00 05 00 00 00 00.
    pagefields::Swap32(ioRecord->value3.raw.data());
    pagefields::Swap32(&ioRecord->pourType);
}

// The pour type lies beyond SSimItemDesc and keeps its file order here. A second call on the same
// descriptor would undo the value swaps.
void COutputSizeItem::FlattenSwapBigToHost(SSimItemDesc& ioDesc)
{
    CSimItem::FlattenSwapBigToHost(ioDesc);
    pagefields::Swap64(ioDesc.value1.raw.data());
    pagefields::Swap64(ioDesc.value2.raw.data());
    pagefields::Swap32(ioDesc.value3.raw.data());
}
