// The 'ALRT' and 'DITL' resource layouts (big-endian), read field by field.
#pragma once

#include "platform/alerts/DialogTypes.h"

#include <string>
#include <vector>

namespace platform::alerts {

struct AlertTemplate {
    Rect bounds{};
    SInt16 itemsID = 0;
    UInt16 stages = 0;  // four nibbles, stage 1 in the lowest
    bool hasPosition = false;
    UInt16 position = 0;

    // Per stage 0..3: item 2 is the default (else item 1), the alert is drawn, the beeps.
    bool SecondItemIsDefault(int stage) const { return (Nibble(stage) & 8) != 0; }
    bool Drawn(int stage) const { return (Nibble(stage) & 4) != 0; }
    int Beeps(int stage) const { return Nibble(stage) & 3; }

private:
    int Nibble(int stage) const { return (stages >> (4 * stage)) & 0xF; }
};

struct DialogItem {
    DialogItemType type = kUserDialogItem;  // without the disable bit
    bool enabled = true;
    Rect bounds{};
    std::string text;        // buttons, check boxes, radio buttons, static and edit texts
    SInt16 resourceID = 0;   // icons, pictures, resource controls
};

// False for data too short or inconsistent.
bool ParseAlertTemplate(const UInt8* data, size_t size, AlertTemplate& out);
bool ParseItemList(const UInt8* data, size_t size, std::vector<DialogItem>& out);

bool IsButtonLike(DialogItemType type);
bool HasText(DialogItemType type);

}  // namespace platform::alerts
