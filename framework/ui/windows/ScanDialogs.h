// The classes of the scan dialogs of the secondary windows: the film scan dialog (210) and the
// multi-photo wizard (201), registered with the driver's panes.
#pragma once

void RegisterScanDialogClasses();
