// The index sheet of a film run: for a client without the user interface that asks for film
// mode 6 the pre-scan's frames become one sheet in spool file 2 (with the progress dialog 209),
// and step 0x1009 delivers a sheet (that one, or one the index window built) as a single
// transfer read from the file, after which the run ends.
#include "framework/film/CFMultiMode.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/ScanRecords.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/CIndexImage.h"
#include "framework/film/FilmMultiSupport.h"
#include "framework/film/IndexProgressDialog.h"
#include "framework/film/MultiModeSupport.h"
#include "framework/ui/toolkit/ShowDlog.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LWindow.h"
#include "platform/resources/MacResources.h"

#include <algorithm>
#include <memory>

using namespace multicaps;
using namespace filmmulti;

namespace {

constexpr SInt16 kIndexTitles = 17003;
constexpr SInt16 kItemIndexTransferTitle = 1;
constexpr SInt16 kIndexEndDialog = 602;
constexpr PaneIDT kIndexEndButton = 'IFni';
constexpr PaneIDT kScanDialogHalt = 'Halt';
constexpr SInt16 kScanDialog = 200;

} // namespace

// ---- Building a sheet without the user interface ----

UInt8 CFMultiMode::IndexSetProgress(UInt32 done, UInt32 total)
{
    indexsheet::ShowProgress(done, total);
    CIop* iop = CIop::GetIop();
    return iop && iop->IsScanCancel() ? 1 : 0;
}

SInt16 CFMultiMode::MakeUIOffIndexImages(SIndexData& out)
{
    out = SIndexData{};
    std::unique_ptr<CIndexImage> sheet;
    SInt16 e = noErr;
    try {
        indexsheet::OpenProgressDialog(this);
        TArray<CImage*> images;
        for (ArrayIndexT i = 1; i <= ArrayIndexT(mFrames.GetCount()); ++i)
            images.AddItem(mFrames[i].image);
        sheet = std::make_unique<CIndexImage>();
        if (const SInt16 built = sheet->CreateIndexImage(images, &CFMultiMode::IndexSetProgress, nullptr))
            throw LException(built);
        sheet->GetIndexInfo(out);
        sheet.release();
    } catch (const LException& x) {
        e = SInt16(x.GetErrorCode());
    } catch (const std::bad_alloc&) {
        e = memFullErr;
    }
    if (e != noErr) {
        ShowMessage(e, nullptr, false, true);
        out = SIndexData{};
    }
    indexsheet::CloseProgressDialog();
    return e;
}

// ---- Delivering a sheet ----

void CFMultiMode::OnSetIndexImage(void* data)
{
    auto* index = static_cast<SIndexData*>(data);
    // The holder of the record hands the sheet over: from here this object deletes it.
    std::unique_ptr<CIndexImage> taken(index ? index->indexImage : nullptr);
    if (index)
        index->indexImage = nullptr;
    if (!FilmPath()) {
        // A sheet of film frames is delivered only on the film path.
        ShowMessage(paramErr, nullptr, false, true);
        return;
    }
    AllResetMultiMode();
    SetMultiMode(kMultiIndexMode, true);
    GetSavedCapabilities();
    SetMultiScanFlow(true);
    if (index && taken) {
        mXResolution = mYResolution = mResolution = index->resolution;
        mCorrectedWidth = index->width;
        mCorrectedHeight = index->height;
        caps::SetRaw(kColorMode, index->colorMode);
        delete mIndexImage;
        mIndexImage = taken.release();
        mIndexMode = 1;
        mUseCorrectedFile = 1;
    }
    DoMultipleMode(kStepTransferImage, nullptr);
}

SInt16 CFMultiMode::IndexImageCaps(TRect<UInt32>* area, unsigned char* setGamma)
{
    if (setGamma)
        *setGamma = 0;
    caps::SetRaw(ICAP_ORIENTATION, 0);
    if (area)
        *area = TRect<UInt32>(0, 0, mCorrectedWidth, mCorrectedHeight);
    return noErr;
}

void CFMultiMode::IndexScanParam(SMultiScanParam& param)
{
    // The sheet's rows are read at its own resolution, whatever the device would scan at.
    param.xResolution = mResolution;
    param.yResolution = mResolution;
    if (SScanParam* request = param.scanParam) {
        request->descreen = 0;
        request->unsharpMask = 0;
        request->dustRemoval = kVoraOff;
        request->threshold = SInt16(std::min<UInt32>(ThresholdDefault(), 0x7FFF));
        // The device part of the request takes the sheet's own format, and the sheet's size:
        // the client's frame on the film path is held to the film unit's area.
        request->scanPixelType = request->outputPixelType;
        request->scanBitDepth = request->outputBitDepth;
        request->area = TRect<double>(0, 0, double(mCorrectedWidth), double(mCorrectedHeight));
    }
}

bool CFMultiMode::IndexPendingXfer(unsigned short* count)
{
    SInt16 e = noErr;
    if (!UIOff()) {
        // The user sees the driver: the end of the sheet's transfer is confirmed.
        StCurResAndSetLVResFile driverResources;
        CAbortDialog done(kIndexEndDialog, &e, true, kIndexEndButton, true);
        if (e != noErr)
            ShowMessage(e, nullptr, false, true);
        else
            while (!done.IsAbort()) {
            }
    }
    if (count)
        *count = 0;
    if (e != noErr) {
        MultiExitDriver();
        return true;
    }
    // One sheet, one transfer: the run ends here whatever the film mode (a second transfer
    // would read the sheet's file after the transfer's end removed it).
    PutSavedCapabilities();
    mUseCorrectedFile = 0;
    SetMultiOn(false);
    FreeBuffer();
    AllResetMultiMode();
    return false;
}

void CFMultiMode::IndexProgressWindow()
{
    LWindow* window = LWindow::FindWindowByID(kScanDialog);
    if (!window || !DoneMultiMode(kMultiIndexMode))
        return;
    StCurResAndSetLVResFile driverResources;
    Str255 title = {0};
    GetIndString(title, kIndexTitles, kItemIndexTransferTitle);
    window->SetDescriptor(title);
    UUI::Hide(window, kScanDialogHalt);
    window->Refresh();
}
