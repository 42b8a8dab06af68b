// What the custom-size editor hands its listener when it saves or closes: whether it saved, the
// size added or replaced last, the print and screen lists of custom sizes, that size's kind,
// and the ids of sizes added again under a name the purpose still holds.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/powerplant/TArray.h"

class COutputSizeItem;

struct SCustomItemData {
    UInt8 saved = 0;             // 1 after Save, 0 after Close
    UInt32 currentItemID = 0;    // 0 when none, or when it was deleted
    TArray<COutputSizeItem*>* printItems = nullptr;
    TArray<COutputSizeItem*>* screenItems = nullptr;
    UInt32 pourType = 0;         // 0xA0000001 print, 0xA3000002 screen
    TArray<unsigned long> addedAgain;
};
