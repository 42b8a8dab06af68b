// The item tree behind the image-source, purpose and output-size menus: an image source offers
// purposes, a purpose offers output sizes. Every item made from a descriptor joins one
// registry, which the simple page empties (Release) when it goes.
#pragma once

#include "framework/ui/pages/SimItemDesc.h"
#include "platform/powerplant/TArray.h"
#include "platform/ui/Menus.h"

class CSimItem {
public:
    // A temporary container (no id, no name); not registered.
    CSimItem();
    // Takes the id and the name; registered.
    explicit CSimItem(const SSimItemDesc& inDesc);
    // Leaves the registry; the sub-items (borrowed) stay.
    virtual ~CSimItem();
    CSimItem& operator=(const CSimItem&) = delete;

    virtual void Flatten(SSimItemDesc* outDesc);
    // The stored form holds the id big-endian; the other fields are the kinds' business.
    virtual void FlattenSwapHostToBig(SSimItemDesc* ioDesc);
    virtual void FlattenSwapBigToHost(SSimItemDesc& ioDesc);

    UInt32 GetItemID() const { return mItemID; }
    StringPtr GetItemName(unsigned char* outName) const;
    void SetItemName(const unsigned char* inName);

    TArray<CSimItem*>* GetSubItems() const { return mSubItems; }
    UInt32 GetSubItemCount() const { return mSubItems ? mSubItems->GetCount() : 0; }
    // The same item may be added twice.
    void AddSubItem(CSimItem* inItem);
    // The first occurrence.
    void RemoveSubItem(CSimItem* inItem);
    // The 1-based position of the first sub-item with the id; 0 when none.
    SInt32 GetIndex(UInt32 inItemID) const;
    CSimItem* FindSubItem(UInt32 inItemID) const;

    // Fills the menu with the sub-items whose ids hold every bit of the mask (all for 0). A
    // name is shown as it stands; an item of id 0 is a menu definition ("(-" a separator line).
    // Each menu item's reference is its CSimItem.
    void BuildMenu(MenuRef inMenu, UInt32 inMask) const;
    // The item behind a menu item's reference (null for none).
    static CSimItem* FromMenuRefCon(URefCon inRefCon) { return reinterpret_cast<CSimItem*>(inRefCon); }

    // Appends to the parent, in registry order, every registered item sharing a bit with the
    // mask.
    static void FindItemByCategory(UInt32 inMask, CSimItem* ioParent);
    // The first registered item sharing a bit with the category mask whose id, masked, equals
    // the value.
    static CSimItem* FindItem(UInt32 inCategoryMask, UInt32 inIDMask, UInt32 inValue);
    static CSimItem* FindItem(UInt32 inItemID);
    // Deletes every registered item.
    static void Release();
    static UInt32 GetRegisteredCount() { return sSimItems.GetCount(); }

protected:
    // An unregistered copy of the id and the name, without sub-items.
    CSimItem(const CSimItem& inOriginal);

    UInt32 mItemID = 0;
    Str255 mName = {0};
    TArray<CSimItem*>* mSubItems = nullptr;

    static TArray<CSimItem*> sSimItems;
};

// A purpose: print, screen or another use, with the resolution its output sizes scan at.
class CPurposeItem : public CSimItem {
public:
    // Without a name of its own the name is item n of STR# 17081.
    explicit CPurposeItem(const SSimItemDesc& inDesc);

    bool IsPrintItem() const { return (mItemID & kPurposePrintBit) != 0; }
    bool IsScreenItem() const { return (mItemID & kPurposeScreenBit) != 0; }
    // The custom sizes of both the print and the screen lists apply.
    bool EitherPurpose() const { return (mItemID & kPurposeEitherBit) != 0; }
    bool IsSupportCustomMenu() const { return (mItemID & kItemCustomMenu) != 0; }
    UInt32 GetResolution() const { return mResolution; }

protected:
    UInt32 mResolution = 0;
};

// A kind of document on the glass or of film, with how it is scanned.
class CImageSourceItem : public CSimItem {
public:
    static constexpr UInt32 kColor = 0x001, kGray = 0x002, kBlackWhite = 0x004;
    static constexpr UInt32 kUnsharpMask = 0x100, kDescreen = 0x200;

    // Without a name of its own the name is item n of STR# 17080.
    explicit CImageSourceItem(const SSimItemDesc& inDesc);

    bool IsGray() const { return (mFlags & kGray) != 0; }
    bool IsBW() const { return (mFlags & kBlackWhite) != 0; }
    bool IsUSM() const { return (mFlags & kUnsharpMask) != 0; }
    bool IsDescreen() const { return (mFlags & kDescreen) != 0; }
    UInt32 GetFlags() const { return mFlags; }
    bool IsFilm() const { return (mItemID & kItemRegionMask) == kItemOnFilm; }

protected:
    UInt32 mFlags = 0;
};

// An output size: the free size, a paper or photo format, a pixel format or a custom size.
// Width and height are in the item's units' storage: dots at 1600 dpi for inches and
// centimetres, pixels for pixels. The swap flag turns the size for display; the size itself
// never changes.
class COutputSizeItem : public CSimItem {
public:
    // Without a name of its own the name is item n of STR# 17082. The pour type starts at 0.
    explicit COutputSizeItem(const SSimItemDesc& inDesc);
    // An unregistered copy with the same size, units, pour type and swap state.
    COutputSizeItem(const COutputSizeItem& inOriginal);

    double GetWidth() const { return mWidth; }
    double GetHeight() const { return mHeight; }
    void SetWidth(double inWidth) { mWidth = inWidth; }
    void SetHeight(double inHeight) { mHeight = inHeight; }
    UInt32 GetUnits() const { return mUnits; }
    void SetUnits(UInt32 inUnits) { mUnits = inUnits; }
    UInt32 GetPourType() const { return mPourType; }
    void SetPourType(UInt32 inPourType) { mPourType = inPourType; }

    UInt8 GetSwapMode() const { return mSwap; }
    void SwapWH() { mSwap = mSwap ? 0 : 1; }
    void ResetSwapWH() { mSwap = 0; }

    bool IsCustomItem() const { return IsCustomItem(mItemID); }
    bool IsFreeCropItem() const { return IsFreeCropItem(mItemID); }
    static bool IsCustomItem(UInt32 inItemID) { return (inItemID & kItemCustom) != 0; }
    static bool IsFreeCropItem(UInt32 inItemID) { return (inItemID & kItemFreeCrop) != 0; }

    using CSimItem::Flatten;
    using CSimItem::FlattenSwapHostToBig;
    // The stored record, big-endian.
    void Flatten(SAdvItemDesc* outRecord);
    void FlattenSwapHostToBig(SAdvItemDesc* ioRecord);
    // Width, height and units of a stored descriptor to host order.
    void FlattenSwapBigToHost(SSimItemDesc& ioDesc) override;

protected:
    UInt8 mSwap = 0;
    double mWidth = 0;
    double mHeight = 0;
    UInt32 mUnits = 0;
    UInt32 mPourType = 0;
};
