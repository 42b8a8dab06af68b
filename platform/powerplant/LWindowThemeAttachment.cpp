/*
 * Paints a theme background behind a window's content when the draw message arrives: the state of
 * the window that owns the current port picks one of two brushes, the brush becomes a colour, and
 * the rectangle passed with the message is erased in it.
 */
#include "platform/powerplant/LWindowThemeAttachment.h"

#include "platform/powerplant/LStream.h"
#include "platform/ui/Windows.h"

LWindowThemeAttachment::LWindowThemeAttachment(ThemeBrush inActiveBrush, ThemeBrush inInactiveBrush)
    : LAttachment(msg_DrawOrPrint, true), m_activeBrush(inActiveBrush), m_inactiveBrush(inInactiveBrush)
{
}

LWindowThemeAttachment::LWindowThemeAttachment(LStream* inStream)
    : LAttachment(inStream), m_activeBrush(kThemeBrushDialogBackgroundActive),
      m_inactiveBrush(kThemeBrushDialogBackgroundInactive)
{
    // Set after the base constructor has read its part of the stream, so the message stored there
    // is replaced and this attachment runs only for drawing.
    m_message = msg_DrawOrPrint;
    // The host keeps drawing itself: the theme is its background, not its content.
    m_executeHost = true;
    *inStream >> m_activeBrush >> m_inactiveBrush;
}

RGBColor LWindowThemeAttachment::GetBackgroundColor(Boolean inActive) const
{
    RGBColor color{0xFFFF, 0xFFFF, 0xFFFF};
    GetThemeBrushAsColor(inActive ? m_activeBrush : m_inactiveBrush, 32, true, &color);
    return color;
}

void LWindowThemeAttachment::ExecuteSelf(MessageT, void* ioParam)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port || !ioParam)
        return;
    WindowRef window = GetWindowFromPort(port);
    // A port that belongs to no window has no active state to ask for, so it gets the active
    // brush.
    const Boolean active = window ? IsWindowActive(window) : true;
    const RGBColor color = GetBackgroundColor(active);
    RGBBackColor(&color);
    Rect frame = *static_cast<const Rect*>(ioParam);
    EraseRect(&frame);
}
