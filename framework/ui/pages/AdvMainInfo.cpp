// The main section's rows of the information window: the driver, the input and the output,
// read back from the window's controls so that a row shows what the user sees.
#include "framework/ui/pages/CAdvMain.h"

#include "framework/engine/CScanner.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/resources/MacResources.h"
#include "platform/twain/TWAIN.h"

#include <cstring>

namespace {

// Fills rows of the information window: GetInfo clears its outputs, gathers the state of window,
// film and image, and then answers the tag with a title, a text and a hide flag. Texts are Pascal
// strings, with the length in the first byte, and mostly come from the panes on screen. Rows that
// others depend on pass the change on through Refresh. A true result means the row was answered
// here; false leaves the tag unanswered.
constexpr SInt16 kInfoTitles = 17060;
constexpr SInt16 kInfoOtherTitles = 17061;
constexpr SInt16 kInfoUnitTexts = 17008;
constexpr UInt32 kCapThumbnailRows = 0x806D;
constexpr UInt32 kInputSizeWord = 1;
constexpr UInt32 kInputSizeBit = 0x10;
constexpr char kDriverVersion[] = "1.0.2";

UInt32 InfoCap(UInt32 inID) { return UInt32(CCapMgr::GetCapValue(inID, kCapNoType)); }

// A length-prefixed text built piece by piece, never past 255 characters.
class PText {
public:
    // Writes straight into the caller's buffer, which needs 256 bytes: the length and up to 255
    // characters. Whatever it held before is dropped.
    explicit PText(unsigned char* inBuffer) : mText(inBuffer) { mText[0] = 0; }
    PText& Add(const unsigned char* inPascal) { return Add(reinterpret_cast<const char*>(inPascal + 1), inPascal[0]); }
    PText& Add(const char* inChars) { return Add(inChars, std::strlen(inChars)); }
    PText& Add(const char* inChars, size_t inLength)
    {
        const size_t room = 255 - mText[0];
        // Text that does not fit is cut off. With 250 characters present and 10 to add, room is 5,
        // so 5 are copied and the length becomes 255, which still fits its one byte.
        const size_t n = inLength < room ? inLength : room;
        std::memcpy(mText + 1 + mText[0], inChars, n);
        mText[0] = UInt8(mText[0] + n);
        return *this;
    }

private:
    unsigned char* mText;
};

void Title(unsigned char* outTitle, SInt16 inList, SInt16 inIndex) { GetIndString(outTitle, inList, inIndex); }

// The text of a field (or any pane) of the window, empty when there is none.
void FieldText(LView* inWindow, PaneIDT inID, unsigned char* outText)
{
    outText[0] = 0;
    if (inWindow && inWindow->FindPaneByID(inID))
        UUI::GetDescriptor(inWindow, SInt32(inID), outText);
}

// The current item of a pop-up of the window, empty when there is none.
void MenuText(LView* inWindow, PaneIDT inID, unsigned char* outText)
{
    outText[0] = 0;
    if (inWindow && inWindow->FindPaneByID(inID))
        UUI::GetMenuInfoText(inWindow, SInt32(inID), outText, 0);
}

// "value units": the field's text and the current units' text.
void ValueWithUnits(LView* inWindow, PaneIDT inField, unsigned char* outText)
{
    Str255 value{}, units{};
    FieldText(inWindow, inField, value);
    MenuText(inWindow, 'aUnt', units);
    // Both parts are read into locals before the output is cleared and built. An empty field still
    // leaves the space and the units.
    PText(outText).Add(value).Add(" ").Add(units);
}

// Updates dependent rows with drawing held until the last is done. If an update asks GetInfo
// again, the lists must not form a circle; now they run one way, for example Scle to dSiz to iWid
// to oWid.
void Refresh(std::initializer_list<EInfoTag> inTags)
{
    CInfoWindow* info = CInfoWindow::GetInfoWindow();
    if (!info)
        return;
    StDisableDrawInfo hold(info);
    for (EInfoTag tag : inTags)
        info->UpdateInfo(tag);
}

}  // namespace

bool CAdvMain::GetInfo(EInfoTag inTag, unsigned char* outTitle, unsigned char* outText, long* outHide, long* outDim,
                       long* outTextFlags)
{
    *outHide = 0;
    *outDim = 0;
    *outTextFlags = 0;
    outTitle[0] = 0;
    outText[0] = 0;
    CLumivastUI* window = sMainUI;
    const bool film = InfoCap(ICAP_LIGHTPATH) == 1;
    // The thumbnail setting counts only while the light path is film, so a value left over from
    // film does not affect the glass.
    const bool thumbnails = film && InfoCap(kCapThumbnailRows) != 0;
    const bool advanced = window && window->IsAdvancedMode();
    CImageView* view = window ? window->GetPreviewView() : nullptr;
    // Thumbnail mode asks for image 1, otherwise image 0. Outside thumbnail mode the preview
    // view's own image stands in when the window has none.
    CImage* image = window ? window->GetImage(thumbnails ? 1 : 0) : nullptr;
    if (!image && !thumbnails && view)
        image = view->GetImage();
    const bool filmWithoutImage = film && !image;
    // Several crops count only on the glass here; on film the flag stays false whatever the view
    // says.
    const bool multiCrop = view && view->GetMultiCropMode() && !film;
    const bool zoomed = window && window->IsZoomInMode();
    const bool freeItem = window && window->IsFreeItem(nullptr);
    ControlFlag flags;
    if (window)
        window->GetAvailableTools(&flags);
    const bool inputSizeTools = (flags.word[kInputSizeWord] & kInputSizeBit) != 0;
    auto hideWhen = [outHide](bool inHidden) { *outHide = inHidden ? 1 : 0; };

    switch (inTag) {
    case 'iSrc':
        Title(outTitle, kInfoTitles, 4);
        // The advanced and the simple page each have their own source popup, so the row reads the
        // one belonging to the current mode.
        MenuText(window, advanced ? 'aIms' : 'sIms', outText);
        Refresh({'PSiz', 'Desc', 'Unsh', 'Dust', 'grcC', 'grcG', 'LIGh', 'AuGa', 'AuEt', 'SaAu', 'AuTO', 'HihQ'});
        return true;
    case 'PSiz':
        // The film title comes from the other string list, though at the same position 7.
        Title(outTitle, film ? kInfoOtherTitles : kInfoTitles, 7);
        MenuText(window, film ? 'aFSz' : 'aPSz', outText);
        hideWhen(film && thumbnails);
        return true;
    case 'Colr':
        Title(outTitle, kInfoTitles, 5);
        MenuText(window, 'aCMd', outText);
        Refresh({'Desc', 'Unsh', 'Dust', 'grcC', 'grcG', 'LIGh', 'ColS', 'AuTO', 'HihQ'});
        return true;
    case 'Reso': {
        Title(outTitle, kInfoTitles, 6);
        Str255 value{}, unit{};
        FieldText(window, 'aCRs', value);
        GetIndString(unit, kInfoUnitTexts, 1);
        PText(outText).Add(value).Add(" ").Add(unit);
        Refresh({'dSiz', 'Desc', 'Dust'});
        return true;
    }
    case 'iWid':
    case 'iHei':
        Title(outTitle, kInfoTitles, inTag == 'iWid' ? 8 : 9);
        ValueWithUnits(window, inTag == 'iWid' ? 'aWid' : 'aHei', outText);
        hideWhen(!inputSizeTools);
        // Only the matching output row follows, width for width and height for height.
        Refresh({inTag == 'iWid' ? EInfoTag('oWid') : EInfoTag('oHei')});
        return true;
    case 'oWid':
    case 'oHei':
        Title(outTitle, kInfoTitles, inTag == 'oWid' ? 12 : 13);
        ValueWithUnits(window, inTag == 'oWid' ? 'aWiS' : 'aHeS', outText);
        // The simple page hides the row for film without an image. The advanced page also hides it
        // for several crops, but a zoomed view keeps it: film, no image and not zoomed is hidden,
        // the same while zoomed is shown.
        if (!advanced)
            hideWhen(filmWithoutImage);
        else
            hideWhen(multiCrop || (!zoomed && filmWithoutImage));
        return true;
    case 'dSiz':
        Title(outTitle, kInfoTitles, 10);
        FieldText(window, 'DaSi', outText);
        // A zero length byte means that the field is missing or empty, and then there is no size
        // to show.
        hideWhen(outText[0] == 0 || (filmWithoutImage && !zoomed));
        Refresh({'iWid', 'iHei', 'oWid', 'oHei'});
        return true;
    case 'Scle': {
        Title(outTitle, kInfoTitles, 14);
        Str255 value{};
        FieldText(window, 'aSca', value);
        PText(outText).Add(value).Add(" %");
        // In both modes the scale shows only for a free output size. The other conditions are
        // those of the output width and height.
        if (!advanced)
            hideWhen(filmWithoutImage || !freeItem);
        else
            hideWhen(multiCrop || !freeItem || (filmWithoutImage && !zoomed));
        Refresh({'dSiz', 'OpSn', 'iWid', 'iHei', 'oWid', 'oHei'});
        return true;
    }
    case 'OpSn':
        Title(outTitle, kInfoOtherTitles, 26);
        MenuText(window, advanced ? 'SOSz' : 'sOsz', outText);
        *outTextFlags = kInfoTruncate;
        return true;
    case 'dVer':
        Title(outTitle, kInfoTitles, 1);
        PText(outText).Add(kDriverVersion);
        return true;
    case 'lVer':
    case 'Intf': {
        Title(outTitle, kInfoTitles, inTag == 'lVer' ? 2 : 3);
        // The scanner writes C strings of up to 255 characters; they are shown as they are.
        char first[256] = {}, second[256] = {};
        CIop* iop = CIop::GetIop();
        if (CScanner* scanner = iop ? iop->GetScanner() : nullptr)
            scanner->GetDriverInfo(reinterpret_cast<unsigned char*>(first), reinterpret_cast<unsigned char*>(second));
        // The last byte is forced to zero so that the length count in Add stops inside the buffer
        // even if the scanner filled it completely.
        first[255] = second[255] = 0;
        PText(outText).Add(inTag == 'lVer' ? first : second);
        return true;
    }
    // The units have no row of their own, hence false. The input rows contain the units' text, and
    // through them the output rows are refreshed as well.
    case 'Unit':
        Refresh({'iWid', 'iHei'});
        return false;
    default:
        return false;
    }
}
