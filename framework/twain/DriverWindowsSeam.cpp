// What the source controller needs of the driver's windows that is not built yet: no window
// for the source without its user interface, no settings file of the main window, no sound,
// no film scan dialog; a save folder may be used when it is a folder the user can write.
#include "framework/twain/DriverWindows.h"
#include "framework/ui/main/CLumivastUI.h"

#include <unistd.h>

bool IsUIOffWindow(LWindow*) { return false; }
bool SaveMainWindowSettings(LWindow*) { return false; }
CThread* NewSoundThread(const FSSpec&, SInt32) { return nullptr; }
void ResetFilmScanDialog(LWindow*, bool, bool) {}

OSErr CPrefsWindow::CheckFolderAccess(const FSSpec& folder)
{
    FSRef ref;
    OSErr err = FSpMakeFSRef(&folder, &ref);
    UInt8 path[1024];
    if (err == noErr)
        err = FSRefMakePath(&ref, path, sizeof path);
    if (err != noErr)
        return err;
    return access(reinterpret_cast<const char*>(path), W_OK | X_OK) == 0 ? OSErr(noErr) : OSErr(permErr);
}

// The tone panel's default record says 1.8 for the monitor in every channel (the Mac's own
// monitor gamma); a given record is read by the tone panel, not built yet.
void CLumivastUI::GetInfoToMonitorGamma(double* values, void*)
{
    for (int i = 0; i < 4; ++i)
        values[i] = 1.8;
}
