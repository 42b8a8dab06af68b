// The image-correction section's rows of the information window until the section is built
// (W09, issue 72): descreening and the unsharp mask show their switch from the capabilities,
// every other correction and colour row is answered hidden, so the window shows no empty rows.
#include "framework/ui/pages/CAdvImage.h"

#include "framework/twain/CCapMgr.h"
#include "platform/resources/MacResources.h"

namespace {

constexpr SInt16 kCorrectionTitles = 17060;
constexpr SInt16 kCorrectionOnOff = 17012;
constexpr UInt32 kCapDescreenRow = 0x8417;
constexpr UInt32 kCapUnsharpRow = 0x8418;

}  // namespace

bool CAdvImage::GetInfo(EInfoTag inTag, unsigned char* outTitle, unsigned char* outText, long* outHide, long* outDim,
                        long* outTextFlags)
{
    *outHide = 0;
    *outDim = 0;
    *outTextFlags = 0;
    outTitle[0] = 0;
    outText[0] = 0;
    switch (inTag) {
    case 'Desc':
    case 'Unsh': {
        GetIndString(outTitle, kCorrectionTitles, inTag == 'Desc' ? 15 : 16);
        const bool on = CCapMgr::GetCapValue(inTag == 'Desc' ? kCapDescreenRow : kCapUnsharpRow, kCapNoType) != 0;
        GetIndString(outText, kCorrectionOnOff, on ? 1 : 2);
        return true;
    }
    case 'AuTO': case 'Dust': case 'grcC': case 'grcG': case 'LIGh': case 'AuGa':
    case 'AuEt': case 'SaAu': case 'HihQ': case 'Cali': case 'ColS': case 'SiCK':
        *outHide = kInfoHide;
        return true;
    default:
        return false;
    }
}
