/*
 * Turns four navigation keys into scrolling of one view, and decides for each key press whether
 * the host still gets to see it.
 */
#include "platform/powerplant/LKeyScrollAttachment.h"

#include "platform/powerplant/LView.h"
#include "platform/powerplant/PP_KeyCodes.h"

#include <algorithm>

LKeyScrollAttachment::LKeyScrollAttachment(LView* inViewToScroll)
    : LAttachment(msg_KeyPress, true), m_viewToScroll(inViewToScroll)
{
}

void LKeyScrollAttachment::ExecuteSelf(MessageT, void* ioParam)
{
    // Set first, so that the early returns for a missing event, a missing view or another key
    // leave the press to the host.
    SetExecuteHost(true);
    const EventRecord* event = static_cast<const EventRecord*>(ioParam);
    if (!event || !m_viewToScroll)
        return;
    const UInt8 ch = UInt8(event->message & charCodeMask);
    SDimension32 image;
    m_viewToScroll->GetImageSize(image);
    SDimension16 frame;
    m_viewToScroll->GetFrameSize(frame);
    SPoint32 pos, unit;
    m_viewToScroll->GetScrollPosition(pos);
    m_viewToScroll->GetScrollUnit(unit);
    // A frame 200 high with a unit of 16 gives a page of 184; the floor of 1 keeps the keys moving
    // when the unit is as tall as the frame.
    const SInt32 page = std::max<SInt32>(frame.height - unit.v, 1);
    switch (ch) {
    case char_Home:
        m_viewToScroll->ScrollImageTo(pos.h, 0, true);
        break;
    case char_End:
        m_viewToScroll->ScrollImageTo(pos.h, std::max<SInt32>(image.height - frame.height, 0), true);
        break;
    case char_PageUp:
        m_viewToScroll->ScrollPinnedImageBy(0, -page, true);
        break;
    case char_PageDown:
        m_viewToScroll->ScrollPinnedImageBy(0, page, true);
        break;
    default:
        return;
    }
    SetExecuteHost(false);
}
