// The custom-size editor's opening from the advanced page's output-size menu (message 3100)
// until it is wired: no window opens yet. Weak, so the real definition replaces it as soon as
// it is linked.
#include "framework/ui/pages/CAdvMain.h"

__attribute__((weak)) void CAdvMain::OnMakeCustomOutputSizeItem() {}
