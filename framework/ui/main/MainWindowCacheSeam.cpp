// The preview cache and the automatic-gradation file until they are built (issue 77, W14): no
// cached preview is restored and no automatic-gradation data is written. (The cache's save and
// delete stand in beside the other neighbours' seams; the file's read in framework/twain.)
#include "framework/ui/main/CLumivastUI.h"

void CLumivastUI::LoadPreviewImage(unsigned char) {}
SInt16 CLumivastUI::SaveAGData(CImage*) { return noErr; }
