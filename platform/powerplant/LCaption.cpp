/*
 * Holds a Pascal string and a text traits id and draws the string in the pane's frame; changing
 * either one asks for a redraw.
 */
#include "platform/powerplant/LCaption.h"

#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UGAColorRamp.h"
#include "platform/powerplant/UTextTraits.h"

#include <cstring>

LCaption::LCaption(const SPaneInfo& inPaneInfo, ConstStringPtr inText, ResIDT inTextTraitsID)
    : LPane(inPaneInfo), mTextTraitsID(inTextTraitsID)
{
    // The length byte goes along: a text of 5 characters copies 6 bytes.
    if (inText)
        std::memcpy(mText, inText, size_t(inText[0]) + 1);
}

LCaption::LCaption(LStream* inStream) : LPane(inStream)
{
    inStream->ReadPString(mText);
    *inStream >> mTextTraitsID;
}

StringPtr LCaption::GetDescriptor(Str255 outDescriptor) const
{
    std::memcpy(outDescriptor, mText, size_t(mText[0]) + 1);
    return outDescriptor;
}

void LCaption::SetDescriptor(ConstStringPtr inDescriptor)
{
    std::memcpy(mText, inDescriptor, size_t(inDescriptor[0]) + 1);
    Refresh();
}

void LCaption::SetTextTraitsID(ResIDT inTextTraitsID)
{
    mTextTraitsID = inTextTraitsID;
    Refresh();
}

void LCaption::DrawSelf()
{
    Rect frame;
    CalcLocalFrameRect(frame);
    const SInt16 just = UTextTraits::SetPortTextTraits(mTextTraitsID);
    // Comes after the traits are set, so the grey replaces a text colour they may have chosen.
    if (!IsEnabled() || !IsActive()) {
        RGBColor grey = UGAColorRamp::GetColor(7);
        RGBForeColor(&grey);
    }
    // TETextBox takes bare characters and a count, so the length byte is skipped in the text and
    // passed as the length.
    TETextBox(mText + 1, mText[0], &frame, just);
}
