// The film image: the image of a film frame or of a film preview. It knows whether the film is
// a negative, the frame's film-base values and its automatic-gain state, and its live preview
// runs the gradation library's automatic gain over the frame's raw data: one result becomes the
// frame's first-gamma tables (the film-to-positive mapping every later rendering applies), the
// other goes to the caller (the source controller downloads it for the final scan). The live
// preview is put off while the image is hidden and redone only when its inputs change.
//
// The film scan the images will be scanned with (resolution, depth and the automatic-gain record
// the device measured in the last film preview) is shared by every film image; the first image
// made after all others were destroyed starts it afresh.
#pragma once

#include "devicemodule/api/tagsAgData.h"
#include "framework/engine/CRefCount.h"
#include "framework/image/CImage.h"
#include "platform/quickdraw/QDTypes.h"

// Deferred-work bit of a live preview put off while the image is hidden.
inline constexpr UInt32 kPendingLivePreview = 1u << 31;

// The film part the flattened stream carries after the image's own: 88 bytes, big-endian.
inline constexpr UInt32 kFilmTailSize = 88;
inline constexpr UInt32 kFilmTailMark = 0x00060000;

class CFImage : public CImage {
public:
    CFImage(unsigned char negative, const Rect& bounds, long resolution, long bitsPerSample, long samplesPerPixel,
            long rotate, EImageClass imageClass, UInt32 filmBase1, UInt32 filmBase2, UInt32 filmBase3,
            long mirror);
    ~CFImage() override;

    // ---- Overrides, in table order.
    // A live preview put off while hidden runs first when the image turns visible.
    void SetVisible(unsigned char visible) override;
    // The image's stream with the class id 'FImg' and the film part after it.
    UInt32 Flatten(unsigned char* stream) override;
    // Tables set from outside replace the computed ones: the live preview is forgotten.
    void SetFirstGamma(unsigned short* tables) override;
    // Runs a live preview that was put off first.
    void GetFirstGamma(unsigned short** r, unsigned short** g, unsigned short** b) override;
    // false when the stream is damaged or too short for its film part.
    bool CreateImageSelf(unsigned char* stream, UInt32 length) override;
    bool IsNegativeFilm() override { return mIsNegative != 0; }

    // The factory of class id 'FImg' (header in host order); null for another version or a
    // damaged stream.
    static CImage* CreateImage(unsigned char* stream, UInt32 length);

    // The automatic gain over `rect` (relative to the image; empty for the whole image, clipped
    // to it) into the first-gamma tables, and the caller's tables into `outTables` (three
    // 65,536-entry tables, red first) when given. Cached per rectangle and ratio; put off while
    // hidden unless `force`; `process` reprocesses the image afterwards. 0, or an error.
    SInt16 LivePreview(const Rect& rect, unsigned char process, unsigned short* outTables, unsigned char force);
    // Always computed, never put off, no reprocessing.
    SInt16 LivePreview(const Rect& rect, unsigned short* outTables);

    // The negative flag; a change forgets the live preview and fetches the base gamma again.
    void SetIsNegativeFilm(unsigned char negative);
    // The part `rect` of this image (in its bounds' coordinates; empty for the whole image) as a
    // new film image at (0, 0), or null.
    CFImage* CopyImage(const Rect& rect);

    void GetAGData(tagsAgData& record) const { record = mAGData; }
    void SetAGData(const tagsAgData& record) { mAGData = record; }
    long GetMERatio() const { return mMERatio; }
    void SetMERatio(long ratio) { mMERatio = SInt32(ratio); }
    unsigned char GetAGMode() const { return mAGMode; }
    void SetAGMode(unsigned char mode) { mAGMode = mode; }
    void GetNegaBase(UInt32& base1, UInt32& base2, UInt32& base3) const
    {
        base1 = mFilmBase1;
        base2 = mFilmBase2;
        base3 = mFilmBase3;
    }
    void SetNegaBase(UInt32 base1, UInt32 base2, UInt32 base3)
    {
        mFilmBase1 = base1;
        mFilmBase2 = base2;
        mFilmBase3 = base3;
    }
    const Rect& GetLivePreviewRect() const { return mLivePreviewRect; }
    UInt32 GetLivePreviewRatio() const { return mLivePreviewRatio; }

    // ---- The film scan shared by every film image.
    static void SetFilmScanInfo(long xResolution, long yResolution, long bits, const tagsAgData* record);
    static void GetUploadAGData(tagsAgData& record) { record = sAgData; }
    static void SetHQMode(unsigned char on) { sIsHQMode = on; }
    static UInt32 GetScanResolutionX() { return sScanResolutionX; }
    static UInt32 GetScanResolutionY() { return sScanResolutionY; }
    static UInt32 GetScanBits() { return sScanBits; }
    static SInt32 GetLiveImageCount() { return sReference.Get(); }

    // ---- Byte order of the automatic-gain file and of the flattened film part, in place.
    static void SetAGDataSwapBigToHost(tagsAgData& record);
    static void GetAGDataSwapHostToBig(tagsAgData& record);
    static void SetFGSwapBigToHost(unsigned short* r, unsigned short* g, unsigned short* b);
    static void GetFGSwapHostToBig(unsigned short* table);
    static void FlattenSwapBigToHost(unsigned char* tail);
    static void FlattenSwapHostToBig(unsigned char* tail);

private:
    tagsAgData mAGData{};
    UInt8 mIsNegative;
    SInt32 mMERatio = 100;
    UInt32 mRatio2 = 100;
    Rect mLivePreviewRect{0, 0, 0, 0};
    Rect mPendingRect{0, 0, 0, 0};
    UInt32 mLivePreviewRatio = 100;
    UInt8 mAGMode = 1;
    UInt32 mFilmBase1;
    UInt32 mFilmBase2;
    UInt32 mFilmBase3;

    static UInt32 sScanResolutionX;
    static UInt32 sScanResolutionY;
    static UInt32 sScanBits;
    static tagsAgData sAgData;
    static UInt8 sIsHQMode;
    static CRefCount sReference;
};
