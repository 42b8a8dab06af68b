// The film-frame thumbnail thread: a cooperative thread, made suspended, that finds the frames
// on a film preview and makes a thumbnail image of each, telling its listener (the scanning
// window or the film multi-scan mode) by broadcasts. One resume runs one pass; the thread then
// suspends itself with its parameters cleared, so every pass needs SetThumbnailParam first.
//
// A pass: the frame search on a copy of the preview's raw data (with the frame-detection
// parameter file read again), the frames kept (at most 12, at least 48 x 48 pixels at 300 dpi,
// clipped to the preview), then 'TmPg', 'TmFt' or 'TmFs', 'CpFs', 'TmCt', and for each frame
// 'ThSz' and 'TmIm' with a film image over the frame's rectangle of the preview that views the
// preview's pixels. A failure is posted as message 1800 (code, flag) to every handler; the
// scanner's scan error stops a pass between two frames.
//
// Files: CThumbnailThread.cpp (the pass and its failures), CThumbnailThreadSearch.cpp (the
// search and the frames kept), ThumbnailFrames.* (the frame records turned into kept frames).
#pragma once

#include "framework/engine/CThread.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/TArray.h"
#include "platform/quickdraw/QDTypes.h"

class CImage;
class CFImage;
class CScanner;
class LWindow;
namespace caps {
struct CAPS2_IMAGE_INFO;
struct CAPS2_SEARCH_RESULT;
}

// One film frame kept by a pass.
struct SCapsResult {
    TRect<UInt32> rect;  // the frame in preview pixels, clipped to the preview
    UInt8 negative = 0;  // 1 negative film, 0 positive
    SInt32 rotation = 0; // the rotation the thumbnail gets
    UInt32 baseRed = 0;  // the film base colour of the frame
    UInt32 baseGreen = 0;
    UInt32 baseBlue = 0;
};

// What the caller asks of a pass (all zero between passes).
struct SThumbnailParam {
    CImage* image = nullptr;  // the film preview, as a rule a CFImage
    UInt32 realXRes = 0;      // the real scan's resolutions: carried for the caller
    UInt32 realYRes = 0;
    UInt8 windowPass = 0;     // started by a scanning window (the film multi-scan mode clears it)
    UInt8 selectArea = 0;     // run the scan-area selection over the frames found
    UInt8 firstFrameOnly = 0; // only the first frame: no thumbnails, failures are silent
    UInt8 reserved = 0;
    LWindow* progress = nullptr; // the progress window the listener shows, or null
    UInt32 detectFilmType = 0;   // nonzero: the search's negative/positive result replaces the preview's
};

// What 'TmIm' carries; the image is the receiver's.
struct SThumbnailInfo {
    UInt32 index = 0; // the frame's number, from 1
    UInt32 count = 0; // the frames kept
    CImage* image = nullptr;
    UInt8 made = 1;
};

// The broadcasts of a pass, in the order they are sent.
inline constexpr MessageT kMsgThumbnailProgress = 'TmPg'; // LWindow*: the progress window
inline constexpr MessageT kMsgThumbnailFilmNeg = 'TmFt';  // SInt32*: 1 negative, 0 positive
inline constexpr MessageT kMsgThumbnailFilmType = 'TmFs'; // SInt32*: the first frame's film type, 0 to 7
inline constexpr MessageT kMsgThumbnailFirst = 'CpFs';    // SCapsResult*: the first frame
inline constexpr MessageT kMsgThumbnailCount = 'TmCt';    // UInt32*: the frames kept
inline constexpr MessageT kMsgThumbnailSize = 'ThSz';     // Rect*: the frame, which a listener may change
inline constexpr MessageT kMsgThumbnailImage = 'TmIm';    // SThumbnailInfo*
inline constexpr MessageT kMsgThumbnailAbort = 'TmAb';    // null: the window's pass failed

// No usable frame was found.
inline constexpr SInt16 kNoFrameFound = -20040;

class CThumbnailThread : public CThread, public LBroadcaster {
public:
    // Every creator passes options 5 (made suspended, created when needed) and 0x20000 bytes.
    CThumbnailThread(UInt32 inOptions, UInt32 inStackSize);
    ~CThumbnailThread() override;

    // The parameters of the next pass, and the source controller's scanner for it.
    void SetThumbnailParam(const SThumbnailParam& inParam);

    // The steps of a pass, each answering 0 or an error: the frames kept and the first kept
    // frame's film type; the search's result over a copy of the preview; the parameter file,
    // the search and the scan-area selection.
    SInt16 GetCAPSCrop(TArray<SCapsResult>* outFrames, UInt32* outFilmType);
    SInt16 GetCAPSResult(caps::CAPS2_SEARCH_RESULT* outResult);
    SInt16 ExecuteCAPS(caps::CAPS2_IMAGE_INFO* inInfo, void* inData, caps::CAPS2_SEARCH_RESULT* outResult);
    // A film image over the rectangle of the preview, in the preview's raw format.
    CFImage* CreateNewThumbnailImage(const Rect& inRect, long inResolution, long inRotation, unsigned char inNegative,
                                     UInt32 inBaseRed, UInt32 inBaseGreen, UInt32 inBaseBlue);

    const SThumbnailParam& GetThumbnailParam() const { return mParam; }
    SInt32 GetNegative() const { return mNegative; }

protected:
    void* Run() override;

private:
    // One pass, to the end of its broadcasts; failures are thrown.
    void RunPass();
    // The thumbnails of the kept frames, one per frame, with a yield before each.
    void MakeThumbnails();
    // The failure of a pass reported as the parameters ask.
    void ReportFailure(SInt16 inCode);
    // Inside a handler: when the owner is deleting this thread, rethrows the unwind, which
    // must reach the base of the thread.
    void PassOnDisposal(void* inPool);
    // The end of every pass: parameters and frames forgotten.
    void EndPass();

    CScanner* mScanner = nullptr;
    SThumbnailParam mParam;
    SInt32 mNegative = 1;
    TArray<SCapsResult> mFrames;
};
