// The information window until it is built: the window of resource 142 exists, hidden and
// without rows; asking for rows again and holding its drawing change nothing shown.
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

void CInfoWindow::UpdateInfo(UInt32) {}

StDisableDrawInfo::StDisableDrawInfo(CInfoWindow* inWindow) : mWindow(inWindow)
{
    if (mWindow)
        ++mWindow->mDrawHold;
}

StDisableDrawInfo::~StDisableDrawInfo()
{
    if (mWindow && CInfoWindow::GetInfoWindow() == mWindow && mWindow->mDrawHold > 0)
        --mWindow->mDrawHold;
}
