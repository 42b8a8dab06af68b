// Erases its host pane's frame in a colour before the host draws (msg_DrawOrPrint), so a pane
// gets a coloured background without drawing one itself. With execute-host false the erase is
// all there is.
#pragma once

#include "platform/powerplant/LAttachment.h"
#include "platform/quickdraw/QDTypes.h"

class LColorEraseAttachment : public LAttachment {
public:
    static constexpr ClassIDT class_ID = 'cers';

    explicit LColorEraseAttachment(const RGBColor& inBackColor, Boolean inExecuteHost = true);
    // The attachment's data, then the colour (red, green, blue; 16-bit each).
    explicit LColorEraseAttachment(LStream* inStream);

    const RGBColor& GetBackColor() const { return m_backColor; }
    void SetBackColor(const RGBColor& inColor) { m_backColor = inColor; }

    // A view's panes stand on this colour: it becomes the view's back colour, so what draws
    // inside it (a caption clearing behind its text) clears to the same colour.
    void SetOwnerHost(LAttachable* inHost) override;

protected:
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;

private:
    void GiveColorToHost();

    RGBColor m_backColor;
};
