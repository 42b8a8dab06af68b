// The tone windows' answers to the preview view until those windows are built: the windows do
// not exist yet, so nothing reaches these; they change nothing.
#include "framework/ui/windows/CAfterHistWindow.h"
#include "framework/ui/windows/CHalftoneWindow.h"
#include "framework/ui/windows/CHistWindow.h"

void CHistWindow::OnPointChanging(const Point*) {}
void CHistWindow::OnPointSelected(const TRect<double>*) {}
void CAfterHistWindow::OnShowPixel(const Point*) {}
void CHalftoneWindow::SetThreshold(unsigned long, unsigned char) {}
