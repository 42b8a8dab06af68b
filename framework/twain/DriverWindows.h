// What the source controller needs of the driver's windows (the main window and its preview,
// the mode pages, the secondary windows, the index window): their registration with the class
// library, the kind of the main window, its settings file, the sound thread and the save
// folder's check.
#pragma once

#include "platform/core/MacTypes.h"
#include "framework/ui/windows/CPrefsWindow.h"
#include "platform/files/MacFiles.h"

class CThread;
class LWindow;

// The pane classes of the toolkit, the main window's preview, the mode pages and the secondary
// windows (everything the source's enable registers after the class library's own classes).
void RegisterDriverPaneClasses();
// The main window and its two pages; with film also the window of the source without its user
// interface and the index window.
void RegisterMainUIClasses(bool film);
// Whether the window is the one used while the client hides the user interface (never shown).
bool IsUIOffWindow(LWindow* window);
// When the window is the main scanning window: saves its settings file, true.
bool SaveMainWindowSettings(LWindow* window);
// A suspended cooperative thread that plays the sound file for at most maxTicks; null when none
// can be made.
CThread* NewSoundThread(const FSSpec& file, SInt32 maxTicks);

// The film scan dialog (window 210): its progress texts reset; with layOut, also its advanced
// flag and the layout of its controls for the film scan.
void ResetFilmScanDialog(LWindow* dialog, bool advanced, bool layOut);
// Whether the window is the main scanning window in its advanced mode.
bool IsMainWindowAdvanced(LWindow* window);
