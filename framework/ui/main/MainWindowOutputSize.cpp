// What an image's output-size item asks: the free size or a fixed one, print or screen, the
// output resolution of its kind, the size it comes out at and the crop it needs. Each question
// goes to the page shown.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/engine/ResolutionUnits.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/main/MainWindowState.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/toolkit/CImageValue.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/twain/TWAIN.h"

#include <utility>

namespace {

// Inch and centimetre items hold their sizes in dots at this resolution.
constexpr double kItemDotsPerInch = 1600.0;

// The output resolutions of the four kinds of item and what a reset gives them.
struct SResolutionKind {
    // The TWAIN capability under which CCapMgr stores the resolution of this kind.
    UInt32 capability;
    // Written by a reset in BuildItemResolution, and also the value GetOutputResolution gives back
    // when the stored one is 0.
    UInt32 resetValue;
};
// The free kinds depend on the light path and not on the purpose: ResolutionKindOf takes kFreeFilm
// when ICAP_LIGHTPATH is 1 and kFreeFlatbed for any other value.
constexpr SResolutionKind kFreeFlatbed{0x8087, 300};
constexpr SResolutionKind kFreeFilm{0x8088, 1200};
constexpr SResolutionKind kPrint{0x8089, 300};
constexpr SResolutionKind kScreen{0x808A, 150};

// Popup items count from 1, so a missing popup and a popup with nothing chosen both give false.
bool ShowsItem(LPopupButton* inPopup) { return inPopup && inPopup->GetValue() >= 1; }

}  // namespace

void CLumivastUI::ResetPurposeItem()
{
    if (IsSimpleMode() && mPageSimple)
        mPageSimple->ResetSimplePurposeItem(kDefaultPurposeItemID);
}

bool CLumivastUI::IsFreeItem(CImage* inImage)
{
    // GetImage(0) can be null as well; the page is then asked without an image. With no item the
    // answer is false, so callers treat a missing item as not free.
    const COutputSizeItem* item = GetOutputSizeItem(inImage ? inImage : GetImage(0), nullptr);
    return item && item->IsFreeCropItem();
}

namespace {

// The purpose of an image, or without one the pour type of the page's current item.
UInt32 PurposeOf(CLumivastUI& inWindow, CImage* inImage)
{
    // An image carries its own purpose, which wins over what the page shows at the moment.
    if (inImage)
        return inImage->GetPurItemID();
    const COutputSizeItem* item = inWindow.GetOutputSizeItem(nullptr, nullptr);
    return item ? item->GetPourType() : 0;
}

}  // namespace

bool CLumivastUI::IsPrintItem(CImage* inImage, unsigned char inAny)
{
    CImage* image = inImage ? inImage : GetImage(0);
    if (PurposeOf(*this, image) != kPourTypePrint)
        return false;
    // With inAny set the purpose alone decides. Without it a print item of free size does not
    // count, which is how ResolutionKindOf tells a fixed print size from a free one.
    return inAny || !IsFreeItem(image);
}

bool CLumivastUI::IsScreenItem(CImage* inImage, unsigned char inAny)
{
    CImage* image = inImage ? inImage : GetImage(0);
    if (PurposeOf(*this, image) != kPourTypeScreen)
        return false;
    // Same rule as in IsPrintItem: a free size counts as a screen item only when inAny is set.
    return inAny || !IsFreeItem(image);
}

namespace {

// Without a window every image has the free size.
SResolutionKind ResolutionKindOf(CLumivastUI* inWindow, CImage* inImage)
{
    // Passing false for inAny matters here: a free size, whatever its purpose, must fall through
    // to the light path test below and use a free resolution.
    if (inWindow && inWindow->IsPrintItem(inImage, false))
        return kPrint;
    if (inWindow && inWindow->IsScreenItem(inImage, false))
        return kScreen;
    return CCapMgr::GetCapValue(ICAP_LIGHTPATH, kCapNoType) == 1 ? kFreeFilm : kFreeFlatbed;
}

}  // namespace

UInt32 CLumivastUI::GetOutputResolution(CImage* inImage)
{
    // The window is taken from sMainUI and not from this, and it may be null; ResolutionKindOf
    // then settles on one of the free kinds.
    CLumivastUI* window = sMainUI;
    // The simple page has its own resolution for an item. A 0 from it means it has none, and the
    // stored value of the kind is used instead.
    if (window && window->IsSimpleMode() && window->mPageSimple)
        if (const UInt32 resolution = window->mPageSimple->GetSimItemResolution(inImage))
            return resolution;
    const SResolutionKind kind = ResolutionKindOf(window, inImage);
    // A settings file can hold 0 here; every size below divides by it.
    const auto stored = UInt32(CCapMgr::GetCapValue(kind.capability, kCapNoType));
    // For example, a print item with 0 stored comes out at 300 and a screen item at 150.
    return stored ? stored : kind.resetValue;
}

void CLumivastUI::SetUpItemResolution(UInt32 inResolution)
{
    // Without a chosen item, or outside advanced mode, the stored resolutions stay as they are.
    if (!ShowsItem(GetOutputSizePopupMenuControl()) || !IsAdvancedMode())
        return;
    // With a null image the kind follows the first image or, failing that, the page's current
    // item, so the value lands in the same capability GetOutputResolution reads for it.
    CCapMgr::SetCapValue(ResolutionKindOf(this, nullptr).capability, inResolution, kCapNoType);
}

void CLumivastUI::BuildItemResolution(unsigned char inReset, CImage* inImage)
{
    if (!ShowsItem(GetOutputSizePopupMenuControl()))
        return;
    // The reset comes before the mode test, so all four stored resolutions return to their
    // defaults in simple mode too; only the work on the advanced page is skipped there.
    if (inReset)
        for (const SResolutionKind& kind : {kFreeFlatbed, kFreeFilm, kPrint, kScreen})
            CCapMgr::SetCapValue(kind.capability, kind.resetValue, kCapNoType);
    CAdvMain* main = MainSectionOf(mPageAdvanced);
    if (!IsAdvancedMode() || !main)
        return;
    // Held to the end of the method, so that this window does not react to the changes
    // OnResolution makes on its behalf.
    StStopListener quiet(this);
    const UInt32 resolution = GetOutputResolution(inImage);
    SInt32 index = main->GetResolutionItems()->GetIndex(resolution);
    // A resolution the page's list lacks has no position from 1 up. It is then written to both
    // axes directly, and OnResolution gets index 0 in place of a list position.
    if (index < 1) {
        CCapMgr::SetCapValue(ICAP_XRESOLUTION, resolution, TWTY_UINT32);
        CCapMgr::SetCapValue(ICAP_YRESOLUTION, resolution, TWTY_UINT32);
        index = 0;
    }
    main->OnResolution(index, true);
}

void CLumivastUI::RefrectOutputSize(CImage* inImage)
{
    // In simple mode the page does the whole job; nothing below applies to it.
    if (IsSimpleMode()) {
        if (mPageSimple)
            mPageSimple->RefrectOutputSize(inImage);
        return;
    }
    CAdvMain* main = MainSectionOf(mPageAdvanced);
    LPopupButton* popup = main ? main->GetAdvOutputSizeMenuPtr() : nullptr;
    if (!popup)
        return;
    CImage* image = inImage ? inImage : GetImage(0);
    if (image) {
        // The popup is set to match the image and not by the user, so its listeners must not take
        // the new value for a choice.
        StStopBroadcaster quiet(popup);
        // The popup is hidden while its value changes and shown again only if it was visible
        // before; one that was hidden stays hidden.
        const bool shown = popup->GetVisibleState() != triState_Off;
        popup->Hide();
        popup->SetValue(FindItemFromSimID(popup, image->GetOutItemID()));
        if (shown)
            popup->Show();
    }
    StDisableUpdate still(this);
    // The resolution depends on the item just selected, so this has to follow the change of the
    // popup. False keeps the stored resolutions.
    BuildItemResolution(false, inImage);
}

// Gives the size of a fixed item in the units asked for. With no item or a free one it returns
// false and leaves outWidth and outHeight untouched, so the caller must supply a size of its own,
// as CalcPrintSize does.
bool CLumivastUI::GetOutputDimension(UInt32 inUnits, double& outWidth, double& outHeight, CImage* inImage)
{
    const COutputSizeItem* item = GetOutputSizeItem(inImage, nullptr);
    if (!item || item->IsFreeCropItem())
        return false;
    const double width = item->GetWidth(), height = item->GetHeight();
    // A pixel item has no physical size until it is divided by the output resolution: 1200 pixels
    // at 150 give 8 inches or 20.32 centimetres. Asked for in pixels, it needs no resolution at
    // all.
    if (item->GetUnits() == kUnitsPixels) {
        const double r = GetOutputResolution(inImage);
        if (inUnits == kUnitsPixels) {
            outWidth = width;
            outHeight = height;
        } else if (inUnits == kUnitsCentimetres) {
            outWidth = 2.54 * width / r;
            outHeight = 2.54 * height / r;
        } else {
            outWidth = width / r;
            outHeight = height / r;
        }
    } else if (inUnits == kUnitsPixels) {
        const double r = GetOutputResolution(inImage);
        outWidth = width * r / kItemDotsPerInch;
        outHeight = height * r / kItemDotsPerInch;
    } else if (inUnits == kUnitsCentimetres) {
        outWidth = 2.54 * width / kItemDotsPerInch;
        outHeight = 2.54 * height / kItemDotsPerInch;
    } else {
        outWidth = width / kItemDotsPerInch;
        outHeight = height / kItemDotsPerInch;
    }
    // The swap comes after the conversion and holds for every unit. Both axes use the same factor,
    // so turning the item first would give the same result.
    if (CAdvMain* main = MainSectionOf(mPageAdvanced); main && main->GetCurrentSwapMode(inImage, -1))
        std::swap(outWidth, outHeight);
    return true;
}

// A fixed item decides the size by itself, and inWidth, inHeight and inScale are then ignored.
// Otherwise the given size is scaled by a percentage.
void CLumivastUI::CalcPrintSize(const CImageValue& inWidth, const CImageValue& inHeight, unsigned long inUnits,
                                double& outWidth, double& outHeight, unsigned long inScale, CImage* inImage)
{
    const auto units = UInt32(inUnits);
    if (CLumivastUI* window = sMainUI) {
        CImage* image = inImage ? inImage : window->GetImage(0);
        if (window->GetOutputDimension(units, outWidth, outHeight, image))
            return;
    }
    // A scale of 0 means none was passed, and the percentage then comes from capability 0x801C. A
    // width of 4 at 200 percent comes out as 8.
    const auto scale = UInt32(inScale ? inScale : CCapMgr::GetCapValue(0x801C, kCapNoType));
    outWidth = inWidth.GetValue(units, -1, true) * (double(scale) / 100.0);
    outHeight = inHeight.GetValue(units, -1, true) * (double(scale) / 100.0);
}

// Gives the crop an item needs, in pixels at the output resolution for a fixed size. Both values
// stay as the caller set them when there is no item, when a free item has no image, or when the
// item's units are unknown.
void CLumivastUI::CalcItemCropSize(CImage* inImage, double& ioWidth, double& ioHeight)
{
    CImage* image = inImage ? inImage : GetImage(0);
    const auto resolution = double(GetOutputResolution(image));
    const COutputSizeItem* item = GetOutputSizeItem(image, nullptr);
    if (item && item->IsFreeCropItem()) {
        if (!image)
            return;
        TRect<double> area = image->GetSelectInfo();
        // A free item takes the selection of the image; an empty selection stands for the whole
        // image.
        if (area.IsEmpty()) {
            const Rect& bounds = image->GetBounds();
            area = TRect<double>(bounds);
        }
        ioWidth = area.Width();
        ioHeight = area.Height();
        return;
    }
    if (!item)
        return;
    double width = item->GetWidth(), height = item->GetHeight();
    if (CAdvMain* main = MainSectionOf(mPageAdvanced); main && main->GetCurrentSwapMode(image, -1))
        std::swap(width, height);
    switch (item->GetUnits()) {
    case kUnitsInches:
    case kUnitsCentimetres:
        // From item dots to output pixels: 6400 at 1600 becomes 1200 at 300. Pixel items are
        // pixels already and pass unchanged.
        ioWidth = ConvertRes_<double>(width, kItemDotsPerInch, resolution);
        ioHeight = ConvertRes_<double>(height, kItemDotsPerInch, resolution);
        break;
    case kUnitsPixels:
        ioWidth = width;
        ioHeight = height;
        break;
    default:
        break;
    }
}

// Gives an image the IDs the page shows now, then asks for the image's purpose and stores that
// with output ID 0. DoPreview calls it for a new preview image.
void CLumivastUI::SetDefalutItemID(CImage* inImage)
{
    CAdvMain* main = MainSectionOf(mPageAdvanced);
    if (!main || !ShowsItem(GetOutputSizePopupMenuControl()))
        return;
    UInt32 purposeID = 0, outputID = 0;
    main->GetCurrentItemID(&purposeID, &outputID, nullptr);
    main->SetCurrentItemID(purposeID, outputID, inImage);
    // Goes in as the page's purpose and may come back changed; the second SetCurrentItemID uses
    // whatever it then holds. The first call has to come before, because the question is put about
    // inImage.
    UInt32 imagePurpose = purposeID;
    main->GetPurposeItemIDAndUnits(&imagePurpose, nullptr, inImage, false);
    main->SetCurrentItemID(imagePurpose, 0, inImage);
}
