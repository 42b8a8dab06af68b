// The class registrations of the driver's windows with the class library: the panes of the
// scanning window and its secondary windows when the source is enabled, the window and its
// pages when it is to be opened.
#include "framework/twain/DriverWindows.h"

#include "framework/film/CIndexWindow.h"
#include "framework/ui/main/CImageScroller.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/main/CPreviewFrame.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "framework/ui/windows/CPreProgDialog.h"
#include "framework/ui/windows/PrefsWindows.h"
#include "framework/ui/windows/ToneWindows.h"
#include "platform/powerplant/LMultiPanelView.h"
#include "platform/powerplant/URegistrar.h"

void RegisterDriverPaneClasses()
{
    RegisterClass_(LMultiPanelView);
    RegisterClass_(CPreviewFrame);
    RegisterClass_(CImageScroller);
    RegisterClass_(CImageView);
    RegisterClass_(CInfoWindow);
    RegisterClass_(CPreProgDialog);
    RegisterToneWindowClasses();
    RegisterPrefsWindowClasses();
}

// The window of the source without its user interface joins with its own work; the film
// controller adds the index window.
void RegisterMainUIClasses(bool film)
{
    RegisterClass_(CLumivastUI);
    RegisterClass_(CPageSimple);
    RegisterClass_(CPageAdvanced);
    RegisterClass_(CAdvScrollView);
    if (film)
        RegisterClass_(CIndexWindow);
}

bool IsMainWindowAdvanced(LWindow* window)
{
    auto* main = dynamic_cast<CLumivastUI*>(window);
    return main && main->IsAdvancedMode();
}
