/*
 * Draws a themed frame in place of its host when the draw message arrives, then, if the stream
 * asked for it, the host caption's text inside that frame.
 */
#include "framework/ui/toolkit/CFrameAttachment.h"

#include "platform/cf/CFString.h"
#include "platform/powerplant/LAttachable.h"
#include "platform/powerplant/LCaption.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UTextTraits.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Appearance.h"

CFrameAttachment::CFrameAttachment(LStream* inStream) : LAttachment(inStream)
{
    *inStream >> mFrameKind >> mDrawCaption;
    // Null when the default attachable is not a caption; ExecuteSelf then draws the frame without
    // text.
    mCaption = dynamic_cast<LCaption*>(LAttachable::GetDefaultAttachable());
}

void CFrameAttachment::ExecuteSelf(MessageT inMessage, void* ioParam)
{
    if (inMessage != msg_DrawOrPrint || !ioParam)
        return;
    SetExecuteHost(false);
    Rect r = *static_cast<const Rect*>(ioParam);
    const ThemeDrawState state = kThemeStateActive;
    switch (mFrameKind) {
    case kEditTextFrame: {
        // The theme draws this frame outside the rectangle it is given, so the inset keeps it
        // within the host's area. The caption's text box shrinks with it.
        InsetRect(&r, 2, 2);
        Pattern white{};
        BackPat(GetQDGlobalsWhite(&white));
        const RGBColor whiteColor{0xFFFF, 0xFFFF, 0xFFFF};
        RGBBackColor(&whiteColor);
        EraseRect(&r);
        DrawThemeEditTextFrame(&r, state);
        break;
    }
    case kWell:
        InsetRect(&r, 2, 2);
        DrawThemeGenericWell(&r, state, true);
        break;
    case kPrimaryGroup:
        DrawThemePrimaryGroup(&r, state);
        break;
    // Another kind draws no frame, but its caption can still follow.
    default:
        break;
    }
    if (!mDrawCaption || !mCaption)
        return;
    // The caption's traits go into the port, so the text box takes the port's font.
    const SInt16 just = UTextTraits::SetPortTextTraits(mCaption->GetTextTraitsID());
    Str255 text{};
    mCaption->GetDescriptor(text);
    if (CFStringRef s = CFStringCreateWithPascalString(nullptr, text, CFStringGetSystemEncoding())) {
        DrawThemeTextBox(s, kThemeCurrentPortFont, state, true, &r, just, nullptr);
        CFRelease(s);
    }
}
