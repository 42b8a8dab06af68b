// Making and deleting the scanning window, and its icon registry.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/StBundleRes.h"
#include "framework/image/CImage.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CRuler.h"
#include "framework/ui/main/CShield.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/ShowDlog.h"
#include "framework/ui/windows/CSoundThread.h"
#include "framework/ui/windows/CThumbnailListView.h"
#include "platform/ui/Windows.h"

// Sets up the scanning window's shared state and tears it down again. The constructor publishes
// the window through sMainUI and the two pages' own pointers, then builds the icon registry. The
// destructor withdraws those pointers first, then stops threads and frees what the window owns,
// each user before the thing it uses.
CLumivastUI* CLumivastUI::sMainUI = nullptr;
SInt32 CLumivastUI::sThumbnailMaximum = 0;

CLumivastUI::CLumivastUI(LStream* inStream) : CLVWindow(inStream)
{
    mPreviewDPI = UInt32(CScanner::GetDPI(0, 0));
    sMainUI = this;
    ShareMainUI(this);
    ResetSavedSwapMode();
    ResetSavedScale();
    mThumbnailCheckState = 1;
    RegisterIcons();
}

void CLumivastUI::ShareMainUI(CLumivastUI* inWindow)
{
    CPageSimple::sMainUI = inWindow;
    CPageAdvanced::sMainUI = inWindow;
}

void CLumivastUI::RegisterIcons()
{
    // Any earlier registry goes first. The new one isn't stored here; the destructor reaches it
    // through GetIconDB.
    delete CIconDB::GetIconDB();
    auto* icons = new CIconDB('Tarv', StBundleRes::GetBundleRes(nullptr));
    icons->RegisterIcons(kIconCount, sIcons);
}

CLumivastUI::~CLumivastUI()
{
    sMainUI = nullptr;
    ShareMainUI(nullptr);
    delete CIconDB::GetIconDB();
    if (mSoundThread) {
        mSoundThread->DeleteThread();
        mSoundThread = nullptr;
    }
    delete mHRuler;
    mHRuler = nullptr;
    delete mVRuler;
    mVRuler = nullptr;
    CImage* preview = mPreviewImage;
    mPreviewImage = nullptr;
    // The thumbnail thread is ended before the thumbnails' images are deleted below.
    if (mThumbnailThread) {
        mThumbnailThread->DeleteThread();
        mThumbnailThread = nullptr;
    }
    // The film frames' images; the preview may be one of them and goes once.
    for (SInt32 n = 1; n <= CThumbnailListView::GetImageCount(); ++n) {
        SThumbnail thumbnail;
        if (CThumbnailListView::GetIndThumbnail(n, thumbnail, nullptr) && thumbnail.image &&
            thumbnail.image != preview)
            delete thumbnail.image;
    }
    delete preview;
    CloseBalloonHelp(mBalloon);
    mBalloon = nullptr;
    if (mShield) {
        // Detached before it is deleted, or the CIop would be left holding a dangling pointer.
        if (CIop* iop = CIop::GetIop())
            iop->RemoveAttachment(mShield);
        delete mShield;
        mShield = nullptr;
    }
    if (mFloatingShown)
        HideFloatingWindows();
    delete mCalibrationDialog;
    mCalibrationDialog = nullptr;
    delete mCalibrationThread;
    mCalibrationThread = nullptr;
    // Comes after the calibration dialog and thread are gone, since destroying a mutex that is
    // still in use is undefined. It was allocated separately, so it needs both the destroy and the
    // delete.
    if (mCalibrationMutex) {
        pthread_mutex_destroy(mCalibrationMutex);
        delete mCalibrationMutex;
        mCalibrationMutex = nullptr;
    }
}
