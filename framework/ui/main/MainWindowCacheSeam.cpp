// The preview cache and the automatic-gradation file until they are built (issue 77,
// W14): nothing is written, no cached preview is restored, and there is no
// stored automatic-gradation data (nothing is loaded, no stored image is made).
#include "framework/ui/main/CLumivastUI.h"

void CLumivastUI::SavePreviewImage(unsigned char) {}
void CLumivastUI::DeletePreviewImage(UInt32) {}
void CLumivastUI::LoadPreviewImage(unsigned char) {}
SInt16 CLumivastUI::SaveAGData(CImage*) { return noErr; }

SInt16 CLumivastUI::LoadAGData(CImage*, void*, CFImage** outImage)
{
    if (outImage)
        *outImage = nullptr;
    return fnfErr;
}
