// The tone windows' answers to the preview view until the tone windows are built: the window
// does not exist yet, so nothing reaches these; they change nothing.
#include "framework/ui/windows/CToneWindow.h"

void CHistWindow::OnPointChanging(const Point*) {}
void CHistWindow::OnPointSelected(const TRect<double>*) {}
void CAfterHistWindow::OnShowPixel(const Point*) {}
void CHalftoneWindow::SetThreshold(unsigned long, unsigned char) {}
