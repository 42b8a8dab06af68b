#include "platform/powerplant/LColorEraseAttachment.h"

#include "platform/powerplant/LView.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UDrawingState.h"

LColorEraseAttachment::LColorEraseAttachment(const RGBColor& inBackColor, Boolean inExecuteHost)
    : LAttachment(msg_DrawOrPrint, inExecuteHost), m_backColor(inBackColor)
{
}

LColorEraseAttachment::LColorEraseAttachment(LStream* inStream) : LAttachment(inStream), m_backColor{0xFFFF, 0xFFFF, 0xFFFF}
{
    m_message = msg_DrawOrPrint;
    *inStream >> m_backColor.red >> m_backColor.green >> m_backColor.blue;
    // The base attached it to its host before the colour was read (and before this class's
    // SetOwnerHost could be called).
    GiveColorToHost();
}

void LColorEraseAttachment::SetOwnerHost(LAttachable* inHost)
{
    LAttachment::SetOwnerHost(inHost);
    GiveColorToHost();
}

void LColorEraseAttachment::GiveColorToHost()
{
    if (auto* view = dynamic_cast<LView*>(GetOwnerHost()))
        view->SetForeAndBackColors(nullptr, &m_backColor);
}

void LColorEraseAttachment::ExecuteSelf(MessageT, void* ioParam)
{
    // The host is focused and gives its frame in its own coordinates.
    if (!ioParam)
        return;
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port)
        return;
    Rect frame = *static_cast<const Rect*>(ioParam);
    StColorState keep;
    RGBBackColor(&m_backColor);
    EraseRect(&frame);
}
