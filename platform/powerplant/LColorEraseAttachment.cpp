#include "platform/powerplant/LColorEraseAttachment.h"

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
