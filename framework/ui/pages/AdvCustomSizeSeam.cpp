// The custom-size editor until it is built: choosing the menu's custom-size entry (message
// 3100) opens no window yet (windows 138 and 139, W13, issue 76), and edited sizes are not yet
// written to the user's files (W15, issue 78). Both are replaced by the real definitions as
// soon as those are linked.
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/CAdvMain.h"

__attribute__((weak)) void CAdvMain::OnMakeCustomOutputSizeItem() {}

__attribute__((weak)) void CLumivastUI::OnSaveOutputSizeMenu(CSimItem*) {}
