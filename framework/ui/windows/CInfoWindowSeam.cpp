// The information window until it is built: the window of resource 142 exists, hidden and
// without rows.
#include "framework/ui/windows/CInfoWindow.h"

#include "platform/powerplant/LStream.h"

CInfoWindow* CInfoWindow::sInfoWindow = nullptr;

CInfoWindow::CInfoWindow(LStream* inStream) : CLVWindow(inStream)
{
    *inStream >> mTitleWidth >> mTextTraits;
    sInfoWindow = this;
}

CInfoWindow::~CInfoWindow()
{
    if (sInfoWindow == this)
        sInfoWindow = nullptr;
}

void CInfoWindow::SetupInfo() {}

void CInfoWindow::StartDisplay() { mDisplayFinished = 0; }

void CInfoWindow::FinishDisplay() { mDisplayFinished = 1; }
