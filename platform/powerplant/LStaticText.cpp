/*
 * Keeps the text in the control itself, set as a descriptor or as counted bytes behind a data tag.
 */
#include "platform/powerplant/LStaticText.h"

LStaticText::LStaticText(const SPaneInfo& inPaneInfo, ConstStringPtr inText, ResIDT inTextTraitsID,
                         ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, kControlStaticTextProc, nullptr, inTextTraitsID)
{
    if (inText)
        SetDescriptor(inText);
}

void LStaticText::SetText(const char* inText, Size inLength)
{
    SetDataTag(0, kControlStaticTextTextTag, inLength, const_cast<char*>(inText));
}

void LStaticText::GetText(char* outBuffer, Size inBufferLength, Size* outLength) const
{
    // No ending zero is added here, so the lengths alone tell where the copied text stops.
    GetDataTag(0, kControlStaticTextTextTag, inBufferLength, outBuffer, outLength);
}

LStaticText::LStaticText(LStream* inStream, ClassIDT inImpID) : LControlPane(inStream, inImpID) {}
