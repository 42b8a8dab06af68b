/*
 * Registers the classes that PowerPlant needs to build these windows from their resources, so it
 * must run before one is created.
 */
#include "framework/ui/windows/PrefsWindows.h"

#include "framework/ui/windows/CPrefsWindow.h"
#include "framework/ui/windows/CSoundSelectionWindow.h"
#include "framework/ui/windows/CTestScanDlog.h"
#include "platform/powerplant/URegistrar.h"

void RegisterPrefsWindowClasses()
{
    RegisterClass_(CPrefsWindow);
    RegisterClass_(CSoundSelectionWindow);
    RegisterClass_(CTestScanDlog);
}
