// The index window (class 'IndW'): shows a film holder's index sheet while it is built, each
// frame appearing in its cell of the image pane 'ImgX', with the progress dialog 209 counting the
// frames and its Cancel stopping the building after the current one. 'OfNe' (Return, Enter)
// hands the sheet on and 'OfBa' (Escape, Command-period) discards it; either way the window
// hides, broadcasts 'INWi' with an SIndexData (all zero when discarded) and closes.
//
// A listener that keeps the sheet takes it out of the record (clears its indexImage; the film
// source controller's 'MiDx' does): what the record still holds after the broadcast stays the
// window's and goes with it, so a sheet never handed over leaves no file behind.
#pragma once

#include "framework/ui/toolkit/CLVWindow.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/TArray.h"

class CImage;
class CIndexImage;

inline constexpr MessageT kMsgIndexWindowClosed = 'INWi';

class CIndexWindow : public CLVWindow, public LListener, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = 'IndW';
    static constexpr ResIDT kWindowID = 601;

    explicit CIndexWindow(LStream* inStream);
    ~CIndexWindow() override;

    // Builds the sheet of the images into this window; 0 (also when the user stopped it: the
    // cells drawn so far stay) or the error, shown.
    SInt16 SetThumbnailImages(const TArray<CImage*>& images);
    // The building's progress callback, on the window that receives it.
    static UInt8 SetProgress(UInt32 done, UInt32 total);
    UInt8 SetProgAndUpdate(UInt32 done, UInt32 total);

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;

    CIndexImage* GetIndexImage() const { return mIndexImage; }
    static CIndexWindow* GetIndexWindow() { return sIndexWindow; }

protected:
    void FinishCreateSelf() override;
    void DrawSelf() override;

private:
    void DrawImage();
    void OnCloseWindow();

    CIndexImage* mIndexImage = nullptr;
    UInt8 mCancel = 0;

    static CIndexWindow* sIndexWindow;
};
