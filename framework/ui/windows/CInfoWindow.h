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
    UInt8 GetAlwaysOnTop() const { return mAlwaysOnTop; }

protected:
    SInt16 mTitleWidth = 0;
    SInt16 mTextTraits = 0;
    UInt8 mAlwaysOnTop = 1;
    UInt8 mDisplayFinished = 1;

    static CInfoWindow* sInfoWindow;
};
