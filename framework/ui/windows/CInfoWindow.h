// The information window: a small floating window listing the current scan settings and the
// state of the image corrections, row by row, as its providers (the advanced page's sections)
// answer. The scanning window makes the one information window from window resource 142.
#pragma once

#include "framework/engine/CRefCount.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "platform/powerplant/TArray.h"

class LView;

// A row's key, a four-character code; '_All' stands for every row of the table.
using EInfoTag = UInt32;
constexpr EInfoTag kInfoAllTags = '_All';

// The row flags a provider answers: hide the row, dim it, cut its value to fit with an ellipsis.
constexpr long kInfoHide = 1;
constexpr long kInfoDim = 2;
constexpr long kInfoTruncate = 4;

// Who answers rows: true when it answers the tag. Title and text are length-prefixed, at most
// 255 characters; the flag words are cleared by the provider first.
class CInfoProvider {
public:
    virtual ~CInfoProvider() = default;
    virtual bool GetInfo(EInfoTag inTag, unsigned char* outTitle, unsigned char* outText, long* outHide, long* outDim,
                         long* outTextFlags) = 0;
};

// A row queued while drawing is held.
struct SInfoCache {
    EInfoTag tag;
    unsigned char title[256];
    unsigned char text[256];
    SInt32 hide;
    SInt32 dim;
    SInt32 textFlags;
};

// One group of the row table, in display order.
struct SInfoGroup {
    long count;
    const EInfoTag* tags;
};

class CInfoWindow : public CLVWindow {
public:
    static constexpr ClassIDT class_ID = 'IfoW';

    // The window's data, then the title column's width and the rows' text traits (16-bit each).
    explicit CInfoWindow(LStream* inStream);
    ~CInfoWindow() override;

    // The one information window, null when there is none.
    static CInfoWindow* GetInfoWindow() { return sInfoWindow; }
    // The five groups of rows.
    static const SInfoGroup sInfoTags[5];
    static constexpr int kGroupCount = 5;

    // Providers are asked in the order they were added; they are not owned.
    void AddInfoProvider(CInfoProvider* inProvider);
    void RemoveInfoProvider(CInfoProvider* inProvider);

    // Builds the rows.
    void SetupInfo();
    // Holds the queued rows until FinishDisplay, which shows them.
    void StartDisplay();
    void FinishDisplay();
    // One row asked again, or every row for '_All'; queued while drawing is held.
    void UpdateInfo(EInfoTag inTag);
    bool GetInformation(EInfoTag inTag, unsigned char* outTitle, unsigned char* outText, long* outHide, long* outDim,
                        long* outTextFlags);
    void SetInformation(EInfoTag inTag, const unsigned char* inTitle, const unsigned char* inText, long inHide,
                        long inDim, long inTextFlags);
    void DisableDraw() { mDrawDisable.AddRef(); }
    long EnableDraw();
    void FlushInfo();
    // Drawing held by StDisableDrawInfo.
    UInt32 GetDrawHold() const { return UInt32(mDrawDisable.Get() > 0 ? mDrawDisable.Get() : 0); }
    UInt32 GetQueuedCount() const { return mQueue.GetCount(); }

    void SetAlwaysOnTop(unsigned char inOn);
    UInt8 GetAlwaysOnTop() const { return mAlwaysOnTop; }

    // A title/value pair or a separator appended below the rows, the window growing.
    void PutInfoStr(const unsigned char* inTitle, const unsigned char* inText);
    void PutSeparator();

    SInt16 GetLineHeight() const { return mLineHeight; }
    LView* GetInfoView() const { return mInfoView; }

    void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh) override;
    void Click(SMouseDownEvent& inMouseDown) override;
    Boolean CalcStandardBounds(Rect& outStdBounds) const override;
    void AttemptClose() override;

protected:
    void DrawSelf() override;
    void ShowSelf() override;

private:
    LView* MakeSeparator(SInt32 inTop);
    LView* MakeRow(EInfoTag inTag, SInt32 inTop, LView* inSeparator);
    void FitRow(LView* inRow);
    SInt32 AdjustSubViews();
    void GrowWindowBy(SInt32 inHeight);
    void Enqueue(const SInfoCache& inRow);

    SInt16 mRowWidth = 0;
    SInt16 mSeparatorHeight = 3;
    SInt16 mTitleWidth = 0;
    SInt16 mLineHeight = 16;
    SInt16 mTextWidth = 0;
    SInt16 mTextHeight = 16;
    SInt32 mNextTop = 0;
    SInt16 mTextTraits = 0;
    UInt8 mPlaced = 0;
    LView* mInfoView = nullptr;
    TArray<CInfoProvider*> mProviders;
    TArray<LPane*> mRowViews;
    TArray<SInfoCache> mQueue;
    UInt8 mAlwaysOnTop = 1;
    CRefCount mDrawDisable;
    UInt8 mDisplayFinished = 1;
    friend class StDisableDrawInfo;

    static CInfoWindow* sInfoWindow;
};

// For its scope the information window draws nothing (the rows are queued and drawn at the
// end of the outermost guard); null window: nothing.
class StDisableDrawInfo {
public:
    explicit StDisableDrawInfo(CInfoWindow* inWindow);
    ~StDisableDrawInfo();
    StDisableDrawInfo(const StDisableDrawInfo&) = delete;
    StDisableDrawInfo& operator=(const StDisableDrawInfo&) = delete;

private:
    CInfoWindow* mWindow;
};
