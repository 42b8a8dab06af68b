// Text traits: the font, size, style, justification, transfer mode and colour a 'Txtr' resource
// names, set into the current port. Id 0, and an id with no resource, give the system traits.
#pragma once

#include "platform/powerplant/PPTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/TextEdit.h"

struct TextTraitsRecord {
    SInt16 size;
    SInt16 style;
    SInt16 justification;
    SInt16 mode;
    RGBColor color;
    SInt16 fontNumber;  // -1: found by the name
    Str255 fontName;
};

constexpr ResIDT Txtr_SystemFont = 0;

class UTextTraits {
public:
    // The record of the resource, read field by field; false (and the system traits) when the
    // resource is missing or too short.
    static Boolean LoadTextTraits(ResIDT inTextTraitsID, TextTraitsRecord& outTraits);
    static void LoadSystemTraits(TextTraitsRecord& outTraits);
    // Sets the port's font, size, style, mode and fore colour; answers the justification.
    static SInt16 SetPortTextTraits(ResIDT inTextTraitsID);
    static SInt16 SetPortTextTraits(const TextTraitsRecord& inTraits);
    // The font number, or the family the name finds when the number is -1 (the system font
    // when it finds none).
    static SInt16 FontNumberOf(const TextTraitsRecord& inTraits);
};
