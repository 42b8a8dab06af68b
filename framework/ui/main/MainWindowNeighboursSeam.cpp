// What the modes and the control state reach of the window's other work until it is built:
// the preview cache is not written (W13, issue 76); the scale, rulers, zoom and negative/positive
// tools stay as they are and no aspect ratio is offered (W11, issue 74).
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/main/MainWindowState.h"

void CLumivastUI::SavePreviewImage(unsigned char) {}
void CLumivastUI::ChangeScale() {}
void CLumivastUI::AdjustRulers(unsigned char) {}
void CLumivastUI::OnRulerTool(unsigned char inShow) { mRulersShown = inShow ? 1 : 0; }
void CLumivastUI::OnZoomPreview() { mZoomIn = 0; }
void CLumivastUI::DoResetNegaPosi() {}
bool CLumivastUI::IsAvailAspectRatio() { return false; }
