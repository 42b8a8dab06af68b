// Scoped guards on the counters of the scanning window, its images, its preview view and the
// advanced page's main section: each raises its counter for its scope; a guarded operation does
// nothing while its counter is above zero. A guard on a null object does nothing.
// TIPCallback routes the image's processing progress to a member function for its scope.
#pragma once

#include "framework/engine/CRefCount.h"
#include "framework/image/CImage.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/CAdvMain.h"

class StDisableUpdate : public StDisableOpr {
public:
    explicit StDisableUpdate(CLumivastUI* inWindow) : StDisableOpr(inWindow ? &inWindow->UpdateLock() : nullptr) {}
};

class StDisableUpdateControls : public StDisableOpr {
public:
    explicit StDisableUpdateControls(CLumivastUI* inWindow)
        : StDisableOpr(inWindow ? &inWindow->UpdateControlsLock() : nullptr)
    {
    }
};

class StDisableAutoToneMenu : public StDisableOpr {
public:
    explicit StDisableAutoToneMenu(CLumivastUI* inWindow)
        : StDisableOpr(inWindow ? &inWindow->AutoToneMenuDisableLock() : nullptr)
    {
    }
};

class StEnableAutoToneMenu : public StDisableOpr {
public:
    explicit StEnableAutoToneMenu(CLumivastUI* inWindow)
        : StDisableOpr(inWindow ? &inWindow->AutoToneMenuEnableLock() : nullptr)
    {
    }
};

class StDisableImageProDlg : public StDisableOpr {
public:
    explicit StDisableImageProDlg(CLumivastUI* inWindow)
        : StDisableOpr(inWindow ? &inWindow->ImageProDlgLock() : nullptr)
    {
    }
};

class StDisableRefresh : public StDisableOpr {
public:
    explicit StDisableRefresh(CImage* inImage) : StDisableOpr(inImage ? &inImage->RefreshLock() : nullptr) {}
};

class StDisableSTAD : public StDisableOpr {
public:
    explicit StDisableSTAD(CImage* inImage) : StDisableOpr(inImage ? &inImage->AnalysisLock() : nullptr) {}
};

class StDisableLivePreview : public StDisableOpr {
public:
    explicit StDisableLivePreview(CAdvMain* inMain) : StDisableOpr(inMain ? &inMain->LivePreviewLock() : nullptr) {}
};

class StIgnoreCalcCrop : public StDisableOpr {
public:
    explicit StIgnoreCalcCrop(CAdvMain* inMain) : StDisableOpr(inMain ? &inMain->CalcCropLock() : nullptr) {}
};

class StIgnoreDrawCropSize : public StDisableOpr {
public:
    explicit StIgnoreDrawCropSize(CAdvMain* inMain) : StDisableOpr(inMain ? &inMain->DrawCropSizeLock() : nullptr) {}
};

class StDisableDrawSelf : public StDisableOpr {
public:
    explicit StDisableDrawSelf(CImageView* inView) : StDisableOpr(inView ? &inView->DrawLock() : nullptr) {}
};

// For its scope the image's band processing reports its progress (done, total) to a member of
// the object, with the data given.
template <class T> class TIPCallback {
public:
    using Member = void (T::*)(unsigned long inDone, unsigned long inTotal, void* inData);

    TIPCallback(T* inObject, Member inMember, void* inData, long inLines)
        : mObject(inObject), mMember(inMember)
    {
        CImage::SetProcessingCallback(&TIPCallback::ProcessingCallBack, this, inData, inLines);
    }
    ~TIPCallback() { CImage::SetProcessingCallback(nullptr, nullptr, nullptr, 20); }
    TIPCallback(const TIPCallback&) = delete;
    TIPCallback& operator=(const TIPCallback&) = delete;

    static void ProcessingCallBack(unsigned long inDone, unsigned long inTotal, void* inContext, void* inData)
    {
        auto* self = static_cast<TIPCallback*>(inContext);
        if (!self || !self->mObject || !self->mMember)
            return;
        (self->mObject->*self->mMember)(inDone, inTotal, inData);
    }

private:
    T* mObject;
    Member mMember;
};
