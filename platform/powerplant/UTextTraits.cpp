/*
 * Turns a 'Txtr' resource into a record of text settings and puts them into the current port.
 * Loading starts from the system traits and overwrites them only after the resource has passed its
 * length check, so the record is usable whatever the result. The font number is worked out when
 * the record is applied, since the font may be given by name.
 */
#include "platform/powerplant/UTextTraits.h"

#include "platform/core/MacMemory.h"
#include "platform/resources/MacResources.h"

#include <cstring>

namespace {

constexpr Size kFixedPart = 16;  // size, style, justification, mode, colour, font number

// High byte first, whatever the machine's order: 0x01 0x02 gives 258, and 0xFF 0xFF gives -1.
SInt16 Read16(const UInt8* p) { return SInt16((p[0] << 8) | p[1]); }

}  // namespace

void UTextTraits::LoadSystemTraits(TextTraitsRecord& outTraits)
{
    outTraits = TextTraitsRecord{};
    outTraits.size = 12;
    outTraits.justification = teFlushDefault;
    outTraits.mode = srcOr;
    outTraits.fontNumber = systemFont;
}

Boolean UTextTraits::LoadTextTraits(ResIDT inTextTraitsID, TextTraitsRecord& outTraits)
{
    LoadSystemTraits(outTraits);
    if (inTextTraitsID == Txtr_SystemFont)
        return false;
    Handle h = GetResource('Txtr', inTextTraitsID);
    if (!h || !*h)
        return false;
    const Size size = GetHandleSize(h);
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    // The name is a length byte and that many characters: a length of 6 needs 16 + 1 + 6 = 23
    // bytes. The first test makes sure the length byte exists before the second reads it.
    if (size < kFixedPart + 1 || size < kFixedPart + 1 + p[kFixedPart]) {
        ReleaseResource(h);
        return false;
    }
    outTraits.size = Read16(p);
    outTraits.style = Read16(p + 2);
    outTraits.justification = Read16(p + 4);
    outTraits.mode = Read16(p + 6);
    outTraits.color = RGBColor{UInt16(Read16(p + 8)), UInt16(Read16(p + 10)), UInt16(Read16(p + 12))};
    outTraits.fontNumber = Read16(p + 14);
    // The length byte is copied along with the name, at most 256 bytes, which a Str255 holds.
    std::memcpy(outTraits.fontName, p + kFixedPart, size_t(p[kFixedPart]) + 1);
    ReleaseResource(h);
    return true;
}

SInt16 UTextTraits::SetPortTextTraits(ResIDT inTextTraitsID)
{
    TextTraitsRecord traits;
    // The result can be ignored, as a failed load leaves the system traits in the record.
    LoadTextTraits(inTextTraitsID, traits);
    return SetPortTextTraits(traits);
}

SInt16 UTextTraits::SetPortTextTraits(const TextTraitsRecord& inTraits)
{
    TextFont(FontNumberOf(inTraits));
    TextSize(inTraits.size);
    TextFace(Style(inTraits.style));
    TextMode(inTraits.mode);
    RGBForeColor(&inTraits.color);
    return inTraits.justification;
}

SInt16 UTextTraits::FontNumberOf(const TextTraitsRecord& inTraits)
{
    SInt16 font = inTraits.fontNumber;
    if (font == -1) {
        font = systemFont;
        // An empty name skips the lookup and leaves the system font.
        if (inTraits.fontName[0])
            GetFNum(inTraits.fontName, &font);
    }
    return font;
}
