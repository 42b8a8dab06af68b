// The information window: a small floating window listing the current scan settings and the
// state of the image corrections, row by row, as its providers (the advanced page's sections)
// answer. The scanning window makes the one information window from window resource 142.
#pragma once

#include "framework/ui/toolkit/CLVWindow.h"

class CInfoWindow : public CLVWindow {
public:
    static constexpr ClassIDT class_ID = 'IfoW';

    // The window's data, then the title column's width and the rows' text traits (16-bit each).
    explicit CInfoWindow(LStream* inStream);
    ~CInfoWindow() override;

    // The one information window, null when there is none.
    static CInfoWindow* GetInfoWindow() { return sInfoWindow; }

    // Builds the rows.
    void SetupInfo();
    // Holds the queued rows until FinishDisplay, which shows them.
    void StartDisplay();
    void FinishDisplay();
    // The rows of the provider (a four-character key; '_All' every row) asked again.
    void UpdateInfo(UInt32 inWhich);
    // Drawing held by StDisableDrawInfo.
    UInt32 GetDrawHold() const { return mDrawHold; }
    UInt8 GetAlwaysOnTop() const { return mAlwaysOnTop; }

protected:
    SInt16 mTitleWidth = 0;
    SInt16 mTextTraits = 0;
    UInt8 mAlwaysOnTop = 1;
    UInt8 mDisplayFinished = 1;
    UInt32 mDrawHold = 0;
    friend class StDisableDrawInfo;

    static CInfoWindow* sInfoWindow;
};

// For its scope the information window draws nothing (a change is drawn at the end); null
// window: nothing.
class StDisableDrawInfo {
public:
    explicit StDisableDrawInfo(CInfoWindow* inWindow);
    ~StDisableDrawInfo();
    StDisableDrawInfo(const StDisableDrawInfo&) = delete;
    StDisableDrawInfo& operator=(const StDisableDrawInfo&) = delete;

private:
    CInfoWindow* mWindow;
};
