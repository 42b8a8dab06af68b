// What the source controller needs of the driver's windows that is not built yet: no window
// for the source without its user interface, no settings file of the main window, no film scan
// dialog.
#include "framework/twain/DriverWindows.h"
#include "framework/ui/main/CLumivastUI.h"

bool IsUIOffWindow(LWindow*) { return false; }
bool SaveMainWindowSettings(LWindow*) { return false; }
void ResetFilmScanDialog(LWindow*, bool, bool) {}

// The tone panel's default record says 1.8 for the monitor in every channel (the Mac's own
// monitor gamma); a given record is read by the tone panel, not built yet.
void CLumivastUI::GetInfoToMonitorGamma(double* values, void*)
{
    for (int i = 0; i < 4; ++i)
        values[i] = 1.8;
}
