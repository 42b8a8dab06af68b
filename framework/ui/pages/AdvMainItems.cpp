// The item tree of the section: output sizes, then purposes linked to their sizes, then image
// sources linked to their purposes, made from descriptors. A purpose description without
// region bits only gives its id to the variant of the interface's language.
#include "framework/ui/pages/CAdvMain.h"

#include "framework/engine/CScanner.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/InterfaceLanguage.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/powerplant/LPopupButton.h"

namespace {

// Turns a table of descriptors into linked items. Each bit of a descriptor's sub-item mask names
// the item of the next category down that has this bit as its own. Links are looked up among items
// already made, so sizes must come before purposes and purposes before sources.
// ReturnAdvOutputSizeItem goes from the chosen menu entry back to its item, and
// ReleaseFreeSizeCopies unlinks the private size copies before they are destroyed.
constexpr UInt32 kLastOutputSizeBit = 0x200000;
constexpr UInt32 kFirstPixelSizeBit = 0x2000;
constexpr UInt32 kSourcePurposeBits[] = {0x1, 0x2, 0x4};

bool FilmUnitUsable()
{
    if (CScanner::GetDeviceType(kDeviceTypeFilmUnit) == 0)
        return false;
    CIop* iop = CIop::GetIop();
    CScanner* scanner = iop ? iop->GetScanner() : nullptr;
    return scanner && scanner->IsEnableFAU();
}

}  // namespace

// Returns the last item made, or null if the table is empty or every entry was passed over.
CSimItem* CAdvMain::CreateSimItems(const SSimItemDesc* inDescs, long inCount)
{
    if (!inDescs || inCount <= 0)
        return nullptr;
    CSimItem* last = nullptr;
    const bool japanese = IsJapaneseInterface();
    const UInt32 languageUnits = InterfaceUnits();
    bool haveBase = false;
    UInt32 baseID = 0;
    for (long i = 0; i < inCount; ++i) {
        const SSimItemDesc& desc = inDescs[i];
        const UInt32 id = desc.itemID;
        if (id & kItemCategoryOutputSize) {
            last = new COutputSizeItem(desc);
        } else if (id & kItemCategoryPurpose) {
            SSimItemDesc variant = desc;
            const UInt32 region = id & kItemRegionMask;
            if (region == 0) {
                // The base stays in force until the next one, so the variants of a purpose must
                // follow it in the table.
                haveBase = true;
                baseID = id;
                continue;
            }
            if (haveBase && (id & kItemOwnMask) == (baseID & kItemOwnMask)) {
                // A Japanese interface takes only the Japanese variant, any other interface only
                // the rest. Variants without a matching base skip this test and keep their own id.
                if (japanese != (region == kItemRegionJapanese))
                    continue;
                variant.itemID = baseID;
            }
            auto* purpose = new CPurposeItem(variant);
            last = purpose;
            // Goes through the mask bit by bit. A mask of 0x2001 links a copy of the free size for
            // bit 1 and a pixel size for bit 0x2000.
            for (UInt32 bit = 1; bit != 0 && bit <= kLastOutputSizeBit; bit <<= 1) {
                if (!(variant.subItemMask & bit))
                    continue;
                auto* size =
                    dynamic_cast<COutputSizeItem*>(CSimItem::FindItem(kItemCategoryOutputSize, kItemOwnMask, bit));
                // A bit whose size has not been made is left out, and the purpose is still built
                // with the others.
                if (!size)
                    continue;
                if (bit == 1) {
                    // The free size is each purpose's own.
                    auto copy = std::make_unique<COutputSizeItem>(*size);
                    if (purpose->IsScreenItem()) {
                        copy->SetPourType(kPourTypeScreen);
                        copy->SetUnits(kUnitsPixels);
                    } else {
                        copy->SetPourType(purpose->IsPrintItem() ? kPourTypePrint : kPourTypeNone);
                        copy->SetUnits(languageUnits);
                    }
                    // The purpose gets a bare pointer while mFreeSizeCopies owns the copy. Moving
                    // the unique_ptr leaves the object where it is, so the link stays valid.
                    purpose->AddSubItem(copy.get());
                    mFreeSizeCopies.push_back(std::move(copy));
                } else if (bit >= kFirstPixelSizeBit) {
                    // This item is shared by the purposes that name it. Setting it again is
                    // harmless to them, since type and units here depend only on the bit range and
                    // the language.
                    size->SetPourType(kPourTypeScreen);
                    size->SetUnits(kUnitsPixels);
                    purpose->AddSubItem(size);
                } else {
                    size->SetPourType(kPourTypePrint);
                    size->SetUnits(languageUnits);
                    purpose->AddSubItem(size);
                }
            }
            if (CLumivastUI* window = CLumivastUI::sMainUI)
                window->AppendCustomOutputSizeItem(purpose);
        } else if (id & kItemCategoryImageSource) {
            // Film sources are made only if a usable film unit is present, so without one no film
            // entry exists to be chosen.
            if ((id & kItemRegionMask) == kItemOnFilm && !FilmUnitUsable())
                continue;
            auto* source = new CImageSourceItem(desc);
            last = source;
            for (UInt32 bit : kSourcePurposeBits)
                if (desc.subItemMask & bit)
                    if (CSimItem* purpose = CSimItem::FindItem(kItemCategoryPurpose, kItemOwnMask, bit))
                        source->AddSubItem(purpose);
        }
    }
    return last;
}

// Null when there is no popup or when the chosen entry belongs to another kind of item, so callers
// must check.
COutputSizeItem* CAdvMain::ReturnAdvOutputSizeItem() const
{
    if (!mOutputSizePopup)
        return nullptr;
    CSimItem* item = CSimItem::FromMenuRefCon(UUI::GetMenuItemRefCon(mOutputSizePopup, mOutputSizePopup->GetValue()));
    return dynamic_cast<COutputSizeItem*>(item);
}

void CAdvMain::ReleaseFreeSizeCopies()
{
    // A temporary parent that collects the purposes, so each can be searched for the copies.
    CSimItem purposes;
    CSimItem::FindItemByCategory(kItemCategoryPurpose, &purposes);
    for (const auto& copy : mFreeSizeCopies)
        for (ArrayIndexT i = 1; i <= ArrayIndexT(purposes.GetSubItemCount()); ++i) {
            CSimItem* purpose = (*purposes.GetSubItems())[i];
            // Repeats until the copy is gone from the list, which also covers a copy that was
            // linked more than once.
            while (TArray<CSimItem*>* subItems = purpose->GetSubItems()) {
                if (!subItems->ContainsItem(copy.get()))
                    break;
                purpose->RemoveSubItem(copy.get());
            }
        }
    // Destroys the copies, so it must come after the unlinking, or purposes would keep pointers to
    // freed items.
    mFreeSizeCopies.clear();
}
