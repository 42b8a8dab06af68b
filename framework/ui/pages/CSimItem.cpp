// The item base: its id, name and borrowed sub-items, and the registry every item made from a
// descriptor joins.
#include "framework/ui/pages/CSimItem.h"

#include "framework/ui/pages/BigEndianFields.h"

#include <cstring>

// The array counts from 1, so loops over it run from 1 to GetCount inclusive. It holds plain
// pointers, which stay valid because each destructor takes its own item out.
TArray<CSimItem*> CSimItem::sSimItems;

CSimItem::CSimItem() = default;

CSimItem::CSimItem(const SSimItemDesc& inDesc) : mItemID(inDesc.itemID)
{
    SetItemName(inDesc.name);
    sSimItems.AddItem(this);
}

// The sub-item array is left null rather than shared, because each destructor deletes its own
// array and a shared one would be freed twice.
CSimItem::CSimItem(const CSimItem& inOriginal) : mItemID(inOriginal.mItemID)
{
    std::memcpy(mName, inOriginal.mName, sizeof mName);
}

// Deleting the array frees only the list of pointers; the sub-items belong to the registry or to
// whoever made them.
CSimItem::~CSimItem()
{
    sSimItems.Remove(this);
    delete mSubItems;
}

void CSimItem::Flatten(SSimItemDesc* outDesc)
{
    if (!outDesc)
        return;
    *outDesc = SSimItemDesc();
    outDesc->itemID = mItemID;
    outDesc->SetName(mName);
    // The swap comes last and is a virtual call, so a derived kind can convert its own fields of
    // the descriptor as well.
    FlattenSwapHostToBig(outDesc);
}

void CSimItem::FlattenSwapHostToBig(SSimItemDesc* ioDesc)
{
    if (ioDesc)
        pagefields::Swap32(&ioDesc->itemID);
}

void CSimItem::FlattenSwapBigToHost(SSimItemDesc& ioDesc) { pagefields::Swap32(&ioDesc.itemID); }

StringPtr CSimItem::GetItemName(unsigned char* outName) const
{
    // A Pascal string's first byte is its length, so length plus one bytes are copied: the name
    // "A4" takes 3. A null buffer is returned as null.
    if (outName)
        std::memcpy(outName, mName, size_t(mName[0]) + 1);
    return outName;
}

void CSimItem::SetItemName(const unsigned char* inName)
{
    // Cleared first, so a null name leaves the item with an empty one. The longest name, 255 bytes
    // plus its length byte, just fills mName.
    mName[0] = 0;
    if (inName)
        std::memcpy(mName, inName, size_t(inName[0]) + 1);
}

void CSimItem::AddSubItem(CSimItem* inItem)
{
    if (!mSubItems)
        mSubItems = new TArray<CSimItem*>;
    mSubItems->AddItem(inItem);
}

void CSimItem::RemoveSubItem(CSimItem* inItem)
{
    if (mSubItems)
        mSubItems->Remove(inItem);
}

SInt32 CSimItem::GetIndex(UInt32 inItemID) const
{
    if (!mSubItems)
        return 0;
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mSubItems->GetCount()); ++i) {
        CSimItem* item = (*mSubItems)[i];
        if (item && item->GetItemID() == inItemID)
            return SInt32(i);
    }
    return 0;
}

CSimItem* CSimItem::FindSubItem(UInt32 inItemID) const
{
    const SInt32 index = GetIndex(inItemID);
    return index > 0 ? (*mSubItems)[ArrayIndexT(index)] : nullptr;
}

void CSimItem::FindItemByCategory(UInt32 inMask, CSimItem* ioParent)
{
    if (!ioParent)
        return;
    for (ArrayIndexT i = 1; i <= ArrayIndexT(sSimItems.GetCount()); ++i)
        if (sSimItems[i]->GetItemID() & inMask)
            ioParent->AddSubItem(sSimItems[i]);
}

CSimItem* CSimItem::FindItem(UInt32 inCategoryMask, UInt32 inIDMask, UInt32 inValue)
{
    for (ArrayIndexT i = 1; i <= ArrayIndexT(sSimItems.GetCount()); ++i) {
        const UInt32 id = sSimItems[i]->GetItemID();
        // The category test passes on one shared bit, while the second test needs an exact match:
        // id 0x47000002 passes category mask 0x01000000, and with ID mask 0xFF it matches only the
        // value 2.
        if ((id & inCategoryMask) && (id & inIDMask) == inValue)
            return sSimItems[i];
    }
    return nullptr;
}

CSimItem* CSimItem::FindItem(UInt32 inItemID)
{
    for (ArrayIndexT i = 1; i <= ArrayIndexT(sSimItems.GetCount()); ++i)
        if (sSimItems[i]->GetItemID() == inItemID)
            return sSimItems[i];
    return nullptr;
}

// The loop deletes the first entry until none is left, since the array shrinks under it. Pointers
// to registered items held elsewhere are dangling afterwards, including those in sub-item lists.
void CSimItem::Release()
{
    // Each item leaves the registry as it is deleted.
    while (sSimItems.GetCount() > 0)
        delete sSimItems[1];
    sSimItems.RemoveAllItems();
}
