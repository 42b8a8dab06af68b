// A pop-up menu filled from an item's sub-items.
#include "framework/ui/pages/CSimItem.h"

void CSimItem::BuildMenu(MenuRef inMenu, UInt32 inMask) const
{
    if (!inMenu)
        return;
    for (UInt16 item = CountMenuItems(inMenu); item >= 1; --item)
        DeleteMenuItem(inMenu, item);
    if (!mSubItems)
        return;
    static const unsigned char kPlaceholder[] = "\x01X";
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mSubItems->GetCount()); ++i) {
        CSimItem* sub = (*mSubItems)[i];
        if (!sub)
            continue;
        const UInt32 id = sub->GetItemID();
        if (inMask != 0 && (id & inMask) != inMask)
            continue;
        Str255 name = {0};
        sub->GetItemName(name);
        const UInt16 before = CountMenuItems(inMenu);
        if (id != 0) {
            // Set after the placeholder, the name's characters mean nothing to the menu.
            AppendMenu(inMenu, kPlaceholder);
            SetMenuItemText(inMenu, CountMenuItems(inMenu), name);
        } else {
            // A menu definition: "(-" is a disabled separator line.
            AppendMenu(inMenu, name);
        }
        const UInt16 added = CountMenuItems(inMenu);
        if (added == before)
            continue;
        if (name[0] > 0 && name[1] == '-')
            ChangeMenuItemAttributes(inMenu, added, 0, kMenuItemAttrSeparator);
        SetMenuItemRefCon(inMenu, added, reinterpret_cast<URefCon>(sub));
    }
}
