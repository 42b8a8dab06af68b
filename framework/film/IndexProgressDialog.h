// The progress dialog 209 of an index sheet's building, shared by the sheet of a client without
// the user interface and the index window: a driver window whose Cancel the builder hears.
#pragma once

#include "platform/core/MacTypes.h"

class LListener;
class LWindow;

namespace indexsheet {

// Opens and shows dialog 209 with the sheet's title, Command-W and its Cancel heard by the
// listener. Throws the memory error when it cannot be made.
LWindow* OpenProgressDialog(LListener* listener);
// The bar at done of total, one turn of the event loop (when Cancel can come), the dialog in
// front again; nothing without the dialog.
void ShowProgress(UInt32 done, UInt32 total);
void CloseProgressDialog();

} // namespace indexsheet
