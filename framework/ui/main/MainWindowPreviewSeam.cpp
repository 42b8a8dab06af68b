// What the paper-size change reaches of the preview cache until it is built (W14, issue 77): no
// cache file is written yet, so there is none to delete. Weak, so the real definition replaces
// it as soon as it is linked (and this file goes).
#include "framework/ui/main/CLumivastUI.h"

__attribute__((weak)) void CLumivastUI::DeletePreviewImage(UInt32) {}
