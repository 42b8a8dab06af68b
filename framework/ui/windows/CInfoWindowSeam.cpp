// The information window until it is built (E04): the window of resource 142 exists, hidden and
// without rows, so there is nothing to update or hold.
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

void CInfoWindow::UpdateInfo(EInfoTag) {}

StDisableDrawInfo::StDisableDrawInfo(CInfoWindow* inWindow) : mWindow(inWindow) {}

StDisableDrawInfo::~StDisableDrawInfo() = default;
