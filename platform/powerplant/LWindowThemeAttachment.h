// Gives its host window the theme's background: while the window draws (msg_DrawOrPrint) its
// back colour becomes the theme brush of its state (active or not) and its content is erased
// in it, so the window's own erase and every pane that erases show the theme's background.
#pragma once

#include "platform/powerplant/LAttachment.h"
#include "platform/ui/Appearance.h"

class LWindowThemeAttachment : public LAttachment {
public:
    static constexpr ClassIDT class_ID = 'wtha';

    explicit LWindowThemeAttachment(ThemeBrush inActiveBrush = kThemeBrushDialogBackgroundActive,
                                    ThemeBrush inInactiveBrush = kThemeBrushDialogBackgroundInactive);
    // The attachment's data, then the active and inactive brushes (16-bit each).
    explicit LWindowThemeAttachment(LStream* inStream);

    ThemeBrush GetActiveBrush() const { return m_activeBrush; }
    ThemeBrush GetInactiveBrush() const { return m_inactiveBrush; }
    // The colour of the brush for the state.
    RGBColor GetBackgroundColor(Boolean inActive) const;

protected:
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;

private:
    ThemeBrush m_activeBrush;
    ThemeBrush m_inactiveBrush;
};
