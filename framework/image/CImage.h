// The driver's image: the preview of the platen, a thumbnail of a film frame or a multi-scan
// frame. It keeps the raw scan data at the scanner's sample depth, the processing settings of
// the windows, and an offscreen world holding the processed, rotated and mirrored picture.
// Changing a setting re-runs the band processing over the raw data; while the image is hidden
// or refreshing is locked the work is put off.
//
// Every image has a cache file (~LVI_NNNN.tmp in the private cache folder) into which its raw
// data can be purged and into which the four gamma sets that all images share are saved when
// another image takes a set over. Images are used by one thread at a time; the class-wide data
// is shared without locks.
#pragma once

#include "framework/engine/CRefCount.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/ColorModes.h"
#include "framework/image/ImageParam.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/files/MacFiles.h"
#include "platform/powerplant/TArray.h"
#include "platform/quickdraw/QuickDraw.h"

#include <cstddef>
#include <cstdint>

class LGWorld;
struct OpaqueCMWorldRef;
struct SCMMProfInfo;
struct SMCImageInfo;
struct tagDEROD_RC_BIT_INFO_DAT;
namespace stad {
struct tagSTAD_IMAGE_INFO;
}

// 0 a print on the glass; 1 and 2 the two film classes.
enum EImageClass : int32_t { kImageReflective = 0, kImageFilm = 1, kImageFilm2 = 2 };
inline constexpr bool IsFilmClass(EImageClass c) { return c == kImageFilm || c == kImageFilm2; }

// 0: the user's curves over the automatic tone or base gamma, restoration and back-light
// allowed; 1: colour matching (soft gamma 1.8); 2: the user's curves alone.
enum EColorSetting : int32_t { kColorSettingNormal = 0, kColorSettingMatching = 1, kColorSettingPlain = 2 };
// Faded-colour restoration: 0 off, 1 to 3.
enum EDeroD : int32_t { kDeroDOff = 0, kDeroDLow = 1, kDeroDMiddle = 2, kDeroDHigh = 3 };

// Image state bits.
enum : UInt32 {
    kImageStateNoBackLight = 1u << 0,      // back-light correction does not apply here
    kImageStateBackLightUnfit = 1u << 1,   // the back-light library found the area unsuitable
    kImageStateBackLightChanged = 1u << 31 // applicability changed since the last processing
};
// Work put off while hidden.
enum : UInt32 { kPendingProcessing = 1u << 0, kPendingAnalysis = 1u << 1 };

// The tone settings record of the advanced mode, and the faded-colour analysis area.
inline constexpr UInt32 kToneInfoSize = 448;
inline constexpr UInt32 kDerodAreaSize = 6720;
inline constexpr UInt32 kDerodRecordBytes = 3356;

// Sizes of the cache file and of the flattened stream.
inline constexpr UInt32 kGammaSetBytes = 3 * 65536 * sizeof(UInt16);  // 0x60000
inline constexpr UInt32 kGammaTableBytes = 65536 * sizeof(UInt16);    // 0x20000
inline constexpr UInt32 kImageClassId = 0x496D6765;                   // 'Imge'
inline constexpr UInt32 kFilmImageClassId = 0x46496D67;               // 'FImg'
inline constexpr UInt32 kFlattenVersion = 0x800006;
inline constexpr UInt32 kFlattenHeaderSize = 0xC00A4;  // up to the tone info
inline constexpr UInt32 kCacheRawOffset = 0x180000;

class CImage {
public:
    // Slots of the cache file.
    enum EImageDataType : int32_t {
        kSecondGammaData = 0,  // at 0
        kStadGammaData = 1,    // at 0x60000
        kFirstGammaData = 2,   // at 0xC0000
        kHistGammaData = 3,    // at 0x120000
        kRawImageData = 4,     // at 0x180000, to the end of the file
    };
    // A creator of the factory registry: the stream (header in host order) and its length.
    using Creator = CImage* (*)(unsigned char* stream, UInt32 length);
    using ProgressRoutine = void (*)(unsigned long done, unsigned long total, void* userData1, void* userData2);

    // Names the cache file from the class-wide counter; allocates nothing, creates no file.
    CImage(const Rect& bounds, long resolution, long bitsPerSample, long samplesPerPixel, long rotation,
           EImageClass imageClass, long mirror);
    virtual ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // ---- Virtual operations, in table order.
    virtual UInt8* GetRawImage();
    virtual void SetVisible(unsigned char visible);
    // Without a stream, the bytes the stream needs; with one (at least that large), writes it.
    virtual UInt32 Flatten(unsigned char* stream);
    virtual SInt16 ImageProcessing(long top, long bottom, unsigned char firstGamma, unsigned char showBands);
    virtual void SetFirstGamma(unsigned short* tables);
    virtual void GetFirstGamma(unsigned short** r, unsigned short** g, unsigned short** b);
    // Fills a freshly made image from a stream whose header is in host order; false when the
    // stream is damaged (its length does not hold what the header says).
    virtual bool CreateImageSelf(unsigned char* stream, UInt32 length);
    virtual SInt16 ImageProcessingSelf(SImageParam* param, void* dest, unsigned long destRowBytes,
                                       unsigned char firstGamma);
    virtual SInt16 DoDegamma(SImageParam* param, void* dest, unsigned long destRowBytes);
    virtual SInt16 DoSoftMasking(SImageParam* param);
    virtual SInt16 DoSoftGamma(SImageParam* param);
    virtual void Get2ndBaseGamma(unsigned short** r, unsigned short** g, unsigned short** b);
    virtual bool IsNegativeFilm() { return false; }

    // ---- Accessors.
    EImageClass GetImageClass() const { return m_imageClass; }
    UInt32 GetImageState() const { return m_imageState; }
    void SetImageState(UInt32 clear, UInt32 set) { m_imageState = (m_imageState & ~clear) | set; }
    SInt32 GetWidth() const { return m_bounds.right - m_bounds.left; }
    SInt32 GetHeight() const { return m_bounds.bottom - m_bounds.top; }
    const Rect& GetBounds() const { return m_bounds; }
    long GetResolution() const { return m_resolution; }
    long GetRotate() const { return m_rotation; }
    long GetDefaultRotate() const { return m_defaultRotation; }
    bool GetMirror() const { return m_mirror != 0; }
    bool GetNegaPosi() const { return m_negaPosi != 0; }
    bool IsNegaPosiImage() const { return m_negaPosi != 0; }
    EColorMode GetColorMode() const { return m_colorMode; }
    EColorSetting GetColorSetting() const { return m_colorSetting; }
    unsigned long GetThreshold() const { return m_threshold; }
    bool GetUnsharp() const { return m_unsharp != 0; }
    bool IsStadMode() const { return m_stadMode != 0; }
    EDeroD GetDEROD() const { return m_derod; }
    EBackLight GetMirel() const { return m_backLight; }
    tagDEROD_RC_BIT_INFO_DAT* GetDERODInfo() const { return m_derodInfo; }
    void* GetToneInfo() const { return m_toneInfo; }
    UInt32 GetToneInfoSize() const { return m_toneInfoSize; }
    const TRect<double>& GetSelectInfo() const { return m_selection; }
    void SetSelectInfo(const TRect<double>& selection) { m_selection = selection; }
    LGWorld* GetImage() const { return m_offscreen; }
    UInt32 GetRawBPP() const { return m_bitsPerSample; }
    UInt32 GetRawSPP() const { return m_samplesPerPixel; }
    bool IsVisible() const { return m_visible != 0; }
    bool IsPurged() const { return m_purged != 0; }
    UInt32 GetInputResolution() const { return m_inputResolution; }
    void SetInputResolution(UInt32 resolution) { m_inputResolution = resolution; }
    UInt32 GetUnits() const { return m_units; }
    void SetUnits(UInt32 units) { m_units = units; }
    UInt32 GetPurItemID() const { return m_purposeItem; }
    void SetPurItemID(UInt32 id) { m_purposeItem = id; }
    UInt32 GetOutItemID() const { return m_outputItem; }
    bool GetSkipAdjustImageFlag() const { return m_skipAdjust != 0; }
    void SetSkipAdjustImageFlag(bool skip) { m_skipAdjust = skip ? 1 : 0; }
    UInt32 GetImageHeight() const { return m_heightOverride ? m_heightOverride : UInt32(GetHeight()); }
    void SetImageHeight(UInt32 height) { m_heightOverride = height; }
    const Rect& GetLastStadRect() const { return m_lastStadRect; }
    void ResetLastStadRect() { m_lastStadRect = Rect{-1, -1, -1, -1}; }
    SInt16 GetStadError() const { return m_stadError; }
    void ResetStadError() { m_stadError = 0; }
    void SwapOutputItemWH() { m_outputSwap = m_outputSwap ? 0 : 1; }
    void ResetOutputItemWH() { m_outputSwap = 0; }
    bool GetOutputSwapMode() const { return m_outputSwap != 0; }
    void SetColorSyncProfiles(const SCMMProfInfo* source, const SCMMProfInfo* destination)
    {
        m_sourceProfile = source;
        m_destinationProfile = destination;
    }
    void AttachBaseImage(CImage* base) { m_baseImage = base; }
    CImage* DetachBaseImage()
    {
        CImage* previous = m_baseImage;
        m_baseImage = nullptr;
        return previous;
    }
    UInt16 GetDocumentTypeCode() const { return m_documentType; }
    void SetDocumentTypeCode(UInt16 type) { m_documentType = type; }
    UInt32 GetPendingWork() const { return m_pendingWork; }
    bool IsAnalysisPending() const { return m_analysisPending != 0; }
    const FSSpec& GetCacheFile() const { return m_cacheFile; }
    const SScanFlow* GetScanFlow() const { return m_scanFlow; }
    CRefCount& RefreshLock() { return m_refreshLock; }
    CRefCount& AnalysisLock() { return m_analysisLock; }
    // The scanner's product id (at most 255 characters) that selects the parameter blocks.
    static void SetDeviceName(const char* name);
    static const char* GetDeviceName() { return sDeviceName; }

    // Tone settings record: a copy of the caller's, sized to it (at most 448 bytes).
    void SetToneInfo(const void* record, long size);

    // Display scales (per cent).
    UInt32 GetScale() const { return m_scaleIndex == 2 ? m_scale2 : m_scale1; }
    void SetScale(UInt32 scale) { (m_scaleIndex == 2 ? m_scale2 : m_scale1) = scale; }
    void ScaleChange() { m_scaleIndex = m_scaleIndex == 1 ? 2 : 1; }
    void ResetScale() { m_scale1 = m_scale2 = 100; }
    UInt32 GetScaleIndex() const { return m_scaleIndex; }

    // The dirty flag, cleared by the reading.
    bool IsDirty()
    {
        const bool dirty = m_dirty != 0;
        m_dirty = 0;
        return dirty;
    }

    // ---- Settings: store, mark dirty by their rule, and process the whole image on refresh.
    void ConvertColor(EColorMode mode, bool refresh);
    void SetThreshold(unsigned long threshold, bool refresh);
    void SetColorSetting(EColorSetting setting, bool refresh, const SCMMProfInfo* source,
                         const SCMMProfInfo* destination);
    void SetUnsharp(bool on, bool refresh);
    void SetDEROD(EDeroD level, bool refresh, unsigned char firstGamma);
    void SetMirelImage(EBackLight level, bool refresh, unsigned char firstGamma);
    void NegaPosiImage(bool on, bool refresh);
    // With a rotation pointer, codes 1 and 3 are exchanged and the new code returned there.
    void MirrorImage(bool on, bool refresh, long* rotation);
    void RotateImage(long rotation, unsigned char refresh);
    void ApplySTADGamma(unsigned char on, unsigned char refresh);
    void SetOutItemID(unsigned long id, unsigned char markDirty);

    // The scan-flow row of the image's class, colour setting and colour mode (or the given one).
    void SetScanFlow(const SScanFlow* flow);
    static SFlowHeader ScanFlowKey(EImageClass imageClass, EColorSetting setting, EColorMode mode);

    // ---- Visibility and deferred work.
    void Realize();
    void DisableRefresh() { m_refreshLock.AddRef(); }
    void EnableRefresh()
    {
        if (m_refreshLock.Release() <= 0)
            m_refreshLock.Clear();
    }

    // ---- Factory registry and flattened form.
    static void Register(UInt32 id, Creator creator);
    static void ClearRegistry();
    // Converts the header in place and calls the creator of its class id; null for an
    // unregistered id or a damaged stream. The stream can be read once.
    static CImage* UnflattenImage(unsigned char* stream, UInt32 length);
    static CImage* CreateImage(unsigned char* stream, UInt32 length);
    // Whether a stream with its header in host order holds sound values and all the data they
    // announce, so that a creator may build an image of its size before reading the rest.
    static bool HoldsWholeImage(const unsigned char* stream, UInt32 length);
    static void FlattenSwapHostToBig(unsigned char* header);
    static void FlattenSwapBigToHost(unsigned char* header);
    static void GetToneInfoSwapHostToBig(unsigned char* record);
    static void SetToneInfoSwapBigToHost(unsigned char* record);
    static void DeroDInfoSwapHostToBig(unsigned char* record);
    static void DeroDInfoSwapBigToHost(unsigned char* record);

    // ---- Cache folder, cache file and shared gamma sets.
    // Makes the private cache folder inside the given folder, deletes files an earlier run left
    // there and allocates the four sets; throws the memory error (or -108) when one cannot be had.
    static void InitializeImageCache(short vRefNum, long dirID);
    static void ReleaseImageCache();
    static bool IsImageCacheReady() { return s2ndGamma != nullptr; }
    static short GetCacheVRefNum() { return sVRefNum; }
    static long GetCacheParID() { return sParID; }
    static void GetDataOffsetAndSize(EImageDataType type, long& offset, long& size);
    static bool SetImageData(const FSSpec& file, EImageDataType type, const void* data, long size);
    // size in: the buffer's size for raw data (0 takes the type's size); out: the bytes read.
    static bool GetImageData(const FSSpec& file, EImageDataType type, void* data, long& size);

    // Take-over of a shared set; load reads this image's tables from its file.
    void Use1stGamma(unsigned char load);
    void Use2ndGamma(unsigned char load);
    void UseSTADGamma(unsigned char load);
    void UseHistGamma(unsigned char load);
    void SetSTADGamma(unsigned short* tables);
    void SetToneCurve(unsigned short* r, unsigned short* g, unsigned short* b, bool refresh);
    void SetHistCurve(unsigned short* r, unsigned short* g, unsigned short* b);
    void GetToneCurve(unsigned short** r, unsigned short** g, unsigned short** b);
    void GetSTADGamma(unsigned short** r, unsigned short** g, unsigned short** b);
    void GetHistCurve(unsigned short** r, unsigned short** g, unsigned short** b);
    void CopyStadGamma(CImage* destination);

    // ---- Raw data.
    // 0, or -108 when the raw buffer cannot be had.
    SInt16 SetRawData(long top, long bottom, const unsigned char* source);
    UInt32 GetRowBytes() const;
    UInt32 GetRawDataSize(unsigned long width, unsigned long height) const;
    // The rectangle is clipped to the image; answers the rows copied.
    UInt32 GetRawData(unsigned char* dest, unsigned long x, unsigned long y, unsigned long width,
                      unsigned long height);
    // 0, or the error of writing the cache file (the data then stays in memory).
    OSErr Purge();
    // 0, or the error of reading it back (the data then stays in the file).
    OSErr LoadRawImage();
    bool HasRawData() const { return m_rawData != nullptr || m_purged != 0; }

    // ---- Band processing.
    static void SetProcessingCallback(ProgressRoutine routine, void* userData1, void* userData2, long lines);
    SInt16 DoColorSync(OpaqueCMWorldRef* world, SImageParam* param);
    SInt16 DoColorSync(OpaqueCMWorldRef* world, long firstRow, long rows);
    SInt16 DoDEROD(SImageParam* param);
    SInt16 DoMirel(SImageParam* param);
    SInt16 DoAdvUSM(SImageParam* param, bool filmSharpening);
    void Rotate(SImageParam* param, unsigned long firstRow, unsigned long rows);
    void UpdateImage(SImageParam* param, unsigned long firstRow, unsigned long rows);
    UInt32 GetOffscreenImage(unsigned char* dest);
    bool RawToOffscreenPoint(unsigned long x, unsigned long y, unsigned long& ox, unsigned long& oy) const;
    bool RawToOffscreenRect(const Rect& r, Rect& out) const;
    UInt32 GetOffscreenPixel(unsigned long x, unsigned long y) const;

    // ---- Histograms, pixels and analyses.
    // Adds the counts of a copy of the image resampled to 512 .. 1024 a side.
    void MakeHistogram(const SImageParam& image, unsigned long* master, unsigned long* red, unsigned long* green,
                       unsigned long* blue);
    void GetHistogram(const Rect& r, unsigned long* master, unsigned long* red, unsigned long* green,
                      unsigned long* blue);
    void GetOffscreenHist(const Rect& r, unsigned long* master, unsigned long* red, unsigned long* green,
                          unsigned long* blue);
    UInt32 GetPixel(unsigned long x, unsigned long y, unsigned long w, unsigned long h);
    UInt32 NextPixel();
    // The reduced, processed image of the area for the analysis libraries (free it with
    // kDisposePtr), or null.
    UInt8* MakeStadImageInfo(short resolution, TRect<double>* area, stad::tagSTAD_IMAGE_INFO& info,
                             unsigned char adjust, const SScanFlow* flow);
    UInt16 GetDocumentType(short resolution, const Rect& r, const SScanFlow* flow);
    UInt8 AdaptiveGammaGenerate(TRect<double>* area, unsigned char force, unsigned char adjust);
    SInt16 DoSearchOnImage(TArray<SPoly>* photos, unsigned long* count);
    SInt16 DoBlockSelection(TArray<SPoly>* blocks);
    static SInt16 DoScale75DPI(unsigned long resolution, const SImageParam& source, unsigned long* outResolution,
                               SImageParam* dest);

protected:
    // The raw rows of [row, row + rows) as a band description.
    SImageParam DescribeRawRows(long row, long rows);
    // The raw pixel type of the image: 8, 16, 24 or 48.
    UInt32 RawPixelType() const;
    // Makes or resizes the offscreen for the bounds and the rotation.
    void PrepareOffscreen();
    // Processes the whole image with (0, height, 1, x) when refresh is set.
    void Refresh(bool refresh, unsigned char firstGamma = 1);
    // The second base gamma pointers, fetched when one is missing.
    bool EnsureBaseGamma();
    // A word of the scan-flow row; 0 without a row.
    SInt32 FlowWord(int index) const;
    // Flattening pieces shared with derived classes.
    UInt32 FlattenedSize() const;
    // The stream cut to where this image's own data ends (a derived class reads on from there).
    UInt32 FlattenedEnd() const { return m_flattenedEnd; }

    // Owner bookkeeping of one shared set.
    struct SGammaSet;
    void UseGammaSet(SGammaSet& set, unsigned char load);
    void TakeGammaSet(SGammaSet& set);
    bool SaveGammaSet(SGammaSet& set);
    void RebuildGammaSet(SGammaSet& set);

    EImageClass m_imageClass;
    const SScanFlow* m_scanFlow = nullptr;
    long m_resolution;
    EColorMode m_colorMode = kColorModeColor24;
    UInt32 m_threshold = 128;
    long m_defaultRotation;
    long m_rotation;
    UInt32 m_scaleIndex = 1;
    UInt32 m_scale1 = 100;
    UInt32 m_scale2 = 100;
    EColorSetting m_colorSetting = kColorSettingNormal;
    UInt8 m_unsharp = 0;
    UInt8 m_negaPosi = 0;
    UInt8 m_mirror;
    UInt16 m_documentType = 0;
    EDeroD m_derod = kDeroDOff;
    EBackLight m_backLight = kBackLightOff;
    UInt32 m_imageState = 0;
    UInt8 m_stadMode = 0;
    UInt8 m_analysisPending = 0;
    Rect m_lastStadRect = {0, 0, 0, 0};
    Rect m_deferredStadRect = {0, 0, 0, 0};
    SInt16 m_stadError = 0;
    Rect m_reservedRect = {0, 0, 0, 0};
    UInt8* m_toneInfo = nullptr;
    UInt32 m_toneInfoSize = 0;
    TRect<double> m_selection;
    UInt32 m_heightOverride = 0;
    const SCMMProfInfo* m_sourceProfile = nullptr;
    const SCMMProfInfo* m_destinationProfile = nullptr;
    CRefCount m_refreshLock;
    CRefCount m_analysisLock;
    UInt8 m_visible = 1;
    UInt32 m_pendingWork = 0;
    UInt8 m_purged = 0;
    UInt8 m_dirty = 0;
    UInt8* m_rawData = nullptr;
    Rect m_bounds;
    UInt32 m_rowBytes;
    UInt32 m_bitsPerSample;
    UInt32 m_samplesPerPixel;
    LGWorld* m_offscreen = nullptr;
    TPoint<unsigned long> m_pixelCursor;
    CImage* m_baseImage = nullptr;
    UInt8 m_skipAdjust = 0;
    unsigned short* m_baseGammaR = nullptr;
    unsigned short* m_baseGammaG = nullptr;
    unsigned short* m_baseGammaB = nullptr;
    OpaqueCMWorldRef* m_colorWorld = nullptr;
    tagDEROD_RC_BIT_INFO_DAT* m_derodInfo = nullptr;
    FSSpec m_cacheFile;
    UInt8 m_gammaDirty[4] = {0, 0, 0, 0};  // first, second, STAD, histogram
    UInt8 m_gammaSaved[4] = {0, 0, 0, 0};  // the set's slot of the cache file holds its tables
    UInt32 m_inputResolution = 0;
    UInt32 m_units = 5;
    UInt32 m_purposeItem = 0;
    UInt32 m_outputItem = 0;
    UInt8 m_outputSwap = 0;
    UInt32 m_flattenedEnd = 0;
    // A copy of the scan-flow row with a word changed for a measurement (the table is shared).
    SScanFlow m_flowOverride = {};
    friend class StScanFlowWord8;

public:
    // ---- Class-wide data.
    static ProgressRoutine sCallback;
    static void* sCallbackUserData1;
    static void* sCallbackUserData2;
    static long sCallbackLine;
    static unsigned short* s1stGamma;
    static unsigned short* s2ndGamma;
    static unsigned short* sSTADGamma;
    static unsigned short* sHistGamma;
    static CImage* s1stGammaOwner;
    static CImage* s2ndGammaOwner;
    static CImage* sStadGammaOwner;
    static CImage* sHistGammaOwner;
    static short sVRefNum;
    static long sParID;
    static long sUniqueNum;
    static char sDeviceName[256];
};

// The cache file name prefix.
extern const unsigned char sTempFileName[];
