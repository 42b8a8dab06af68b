// What the modes and the control state reach of the window's other work until it is built:
// the preview cache is not written (W13, issue 76); the scale, rulers, zoom and negative/positive
// tools stay as they are and no aspect ratio is offered or kept for the settings file (W11,
// issue 74); a window without settings opens centred at its layout's size rather than over
// most of the screen, as long as the preview's scale does not follow the frame (W11); the
// information window's always-on-top flag is read but not set (E04, issue 82).
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/main/AspectStatus.h"
#include "framework/ui/main/MainWindowState.h"

void CLumivastUI::SavePreviewImage(unsigned char) {}
void CLumivastUI::ChangeScale() {}
void CLumivastUI::AdjustRulers(unsigned char) {}
void CLumivastUI::OnRulerTool(unsigned char inShow) { mRulersShown = inShow ? 1 : 0; }
void CLumivastUI::OnZoomPreview() { mZoomIn = 0; }
void CLumivastUI::DoResetNegaPosi() {}
bool CLumivastUI::IsAvailAspectRatio() { return false; }

void CLumivastUI::GainKeepAspectRatio(SAspectStatus* outStatus)
{
    for (int i = 0; outStatus && i < kAspectEntryCount; ++i)
        outStatus[i] = SAspectStatus{};
}

void CLumivastUI::SetInfoWindowOnTop(bool) {}

void CLumivastUI::GetDefaultWindowBounds(Rect& outBounds)
{
    GetGlobalBounds(outBounds);
    GetCenterOfMainScreen(this, outBounds);
}
