// One band of a final scan (a strip of whole rows of the output image) while the final-scan
// thread pushes it through the corrections that follow scanning: the pixel operations of
// UImage, the band filters (image-based dust removal, descreening), the back-light correction
// of the whole image, and the line chain of grain reduction, faded-colour restoration and
// unsharp mask, whose filters keep lines from band to band. The filters' set-up is class-wide,
// so one final image is processed at a time; bands arrive in order and once each.
//
// Every operation answers 0 or an error code; allocation failures give -108.
#pragma once

#include "framework/engine/CRefCount.h"
#include "framework/filters/grain/VuvuR.h"
#include "framework/filters/unsharp/Ausm.h"
#include "framework/image/ImageParam.h"
#include "libs/backlight/Mirel.h"
#include "libs/restoration/Tamrel.h"
#include "platform/files/MacFiles.h"
#include "platform/powerplant/TArray.h"

struct OpaqueCMWorldRef;
class CTarvoParam;

inline constexpr size_t kProductIdSize = 256;
// The faded-colour restoration's records for 8- and 16-bit lines.
inline constexpr size_t kDerodRecordSize = 2 * sizeof(tagDEROD_RC_BIT_INFO_DAT);
static_assert(kDerodRecordSize == 6712);

class FImage {
public:
    class StCurFunc;
    // A stage of the line chain: its line routine (none for the sink) and where the pointer
    // to its input line is kept.
    using LineRoutine = SInt32 (FImage::*)(StCurFunc& caller);
    struct SLPRec {
        LineRoutine routine;
        UInt8** input;
    };
    struct SLineFunc {
        TArray<SLPRec> stages;
        SInt32 depth = 0;  // 0 when no cursor is open
    };
    // A scoped cursor on the chain: its depth is the 1-based index of the stage after the one
    // that opened it, whose input buffer is where that stage writes.
    class StCurFunc {
    public:
        explicit StCurFunc(SLineFunc& chain) : m_chain(chain), m_depth(++chain.depth) {}
        ~StCurFunc() { --m_chain.depth; }
        StCurFunc(const StCurFunc&) = delete;
        StCurFunc& operator=(const StCurFunc&) = delete;
        SInt32 Depth() const { return m_depth; }
        UInt8* NextBuffer() const { return *m_chain.stages[m_depth].input; }

    private:
        SLineFunc& m_chain;
        SInt32 m_depth;
    };

    // An empty band holding one reference on the image-processing parameter file; without
    // its data shows message -108 and throws -108.
    FImage();
    FImage(UInt32 width, UInt32 height, UInt32 rowBytes, UInt32 pixelType, const void* data, UInt32 xResolution,
           UInt32 yResolution);
    ~FImage();
    FImage(const FImage&) = delete;
    FImage& operator=(const FImage&) = delete;

    SInt16 SetFImage(UInt32 width, UInt32 height, UInt32 rowBytes, UInt32 pixelType, const void* data,
                     UInt32 xResolution, UInt32 yResolution);
    // Replaces the band's bytes with a copy of size bytes of data (which may lie in the band).
    SInt16 SetImage(const void* data, UInt32 size);
    // The band's buffer, with room for height rows of rowBytes, for the caller to fill: the
    // band takes the geometry (null when there is no memory, after the message).
    UInt8* PrepareImage(UInt32 width, UInt32 height, UInt32 rowBytes, UInt32 pixelType, UInt32 xResolution,
                        UInt32 yResolution);
    // The band's second buffer, with room for size bytes and its first `keep` bytes kept, where
    // a step writes its output (null when there is no memory); UseSpare makes it the band's.
    // The band keeps both buffers from one band to the next, so a scan allocates them once.
    UInt8* SpareRoom(uint64_t size, uint64_t keep = 0);
    void UseSpare(UInt32 pixelType, UInt32 rowBytes);

    void SetWidth(UInt32 width) { m_width = width; }
    UInt32 GetWidth() const { return m_width; }
    void SetHeight(UInt32 height) { m_height = height; }
    UInt32 GetHeight() const { return m_height; }
    void SetRowBytes(UInt32 rowBytes) { m_rowBytes = rowBytes; }
    UInt32 GetRowBytes() const { return m_rowBytes; }
    UInt8* GetImage() const { return m_image; }
    UInt32 GetImageype() const { return m_pixelType; }
    void SetXResolution(UInt32 resolution) { m_xResolution = resolution; }
    void SetYResolution(UInt32 resolution) { m_yResolution = resolution; }
    UInt32 GetXResolution() const { return m_xResolution; }
    UInt32 GetYResolution() const { return m_yResolution; }
    bool IsGrayMode() const { return m_pixelType == kPixelGray8 || m_pixelType == kPixelGray16; }
    bool Is16bitMode() const { return Is16BitType(m_pixelType); }
    // The band as the pixel routines see it; types other than 1, 8, 16, 24, 48 keep the
    // caller's pixel type.
    void MakeImageParam(SImageParam& param) const;

    // Pixel operations.
    SInt16 DoNegaPosi();
    SInt16 DoMirror();
    SInt16 DoColorSync(OpaqueCMWorldRef* world);
    SInt16 DoMaskingImage(const SMasking* masking);
    SInt16 DoApplyGammaAnd8bitTo16bit(const UInt16* r, const UInt16* g, const UInt16* b);
    SInt16 Do8bitTo16bit();
    SInt16 Do16bitTo8bit();
    SInt16 DoApply16bitUserGamma(const UInt16* r, const UInt16* g, const UInt16* b);
    SInt16 DoApply16bitUserGamma(const UInt16* r1, const UInt16* g1, const UInt16* b1, const UInt16* r2,
                                 const UInt16* g2, const UInt16* b2);
    SInt16 DoApply8bitUserGamma(const UInt8* r, const UInt8* g, const UInt8* b);
    SInt16 DoApplyGammaRGB48(const UInt16* r, const UInt16* g, const UInt16* b);
    SInt16 DoApplyGamma(const UInt16* table);
    SInt16 DoColorToGray(UInt8 greenOnly);
    SInt16 DoGray2BW(UInt32 threshold, ESFConvertBW method);
    // Quarter turns: 0 keeps, 1 clockwise, 2 half, 3 counter-clockwise.
    SInt16 Rotate(UInt8 code);

    // Band filters.
    SInt32 DoVora2(const char* productId, UInt32 bandCount, UInt32 bandIndex, UInt16 level, UInt16 documentType);
    SInt32 DoMoire(const char* productId, UInt32 bandCount, UInt32 bandIndex, UInt16 xRatio, UInt16 yRatio);
    // The back-light correction of the whole image from the source file into the destination
    // file; answers the library's status (1 and 26: left uncorrected).
    static SInt32 DoMirel(const char* productId, UInt32 pixelType, UInt32 width, UInt32 height, UInt8 film,
                          UInt8 filmType, EBackLight level, const FSSpec* source, const FSSpec* destination,
                          UInt32 rowsPerCall, MIREL_CALLBACK callback, void* callbackData);

    // The line chain of one image.
    void BeginImageProcessing(const char* productId, UInt8 film, UInt8 filmType, UInt16 documentType,
                              UInt32 totalLines);
    SInt32 InitVuvuR(EVuvuR level);
    SInt32 InitDeroD(const void* record);
    SInt32 InitAdvUSM(UInt8 flag);
    // Runs the band through the filters set up; the band then holds the lines that left the
    // chain (fewer while the filters hold lines back; the last band gets all of the rest).
    SInt32 ImageProcessing(UInt32 bandCount, UInt32 bandIndex);
    void EndImageProcessing();
    UInt32 GetLinesDelivered() const { return m_linesDelivered; }

    static SInt32 GetReferenceCount() { return sReference.Get(); }

private:
    void SetGeometry(UInt32 width, UInt32 height, UInt32 rowBytes, UInt32 pixelType, UInt32 xResolution,
                     UInt32 yResolution);
    SInt32 BuildOrRunChain(UInt32 bandCount, UInt32 bandIndex);
    SInt32 Flush(StCurFunc& cursor, UInt32 delivered);
    SInt32 NextCall_(StCurFunc& cursor);
    SInt32 ExecVUVURLine(StCurFunc& caller);
    SInt32 ExecDERODLine(StCurFunc& caller);
    SInt32 ExecAdvUSMLine(StCurFunc& caller);
    // The buffer of a conversion takes the band's place.
    SInt16 TakeBuffer(UInt8* buffer, UInt32 pixelType, UInt32 rowBytes, bool showMessage);
    // Room for size bytes in one of the band's buffers, keeping its first `keep` bytes; false
    // (and the buffer as it was) when there is no memory.
    static bool Room(UInt8*& buffer, uint64_t& capacity, uint64_t size, uint64_t keep);
    // A block of `capacity` bytes the band's pixels now live in, in place of its buffer.
    void Adopt(UInt8* buffer, uint64_t capacity);
    // The spare buffer for height + 4 rows of a conversion's output type, or null after the
    // message.
    UInt8* ConversionRoom(UInt32 pixelType);
    SInt16 RotateBits(UInt8 code);
    UInt32 LibraryChannels() const;
    UInt32 LibraryBits() const;

    UInt8* m_image = nullptr;
    uint64_t m_capacity = 0;     // bytes m_image holds
    UInt8* m_spare = nullptr;    // the second buffer, where conversions write
    uint64_t m_spareCapacity = 0;
    UInt32 m_pixelType = 0;
    UInt32 m_width = 0;
    UInt32 m_height = 0;
    UInt32 m_rowBytes = 0;
    UInt32 m_bytesPerPixel = 0;
    UInt32 m_xResolution = 0;
    UInt32 m_yResolution = 0;
    void* m_paramData = nullptr;
    UInt32 m_paramSize = 0;
    CTarvoParam* m_paramHolder = nullptr;

    // Per scan.
    char m_productId[kProductIdSize] = {};
    UInt8 m_film = 0;
    UInt8 m_filmType = 0;
    UInt16 m_documentType = 0;
    UInt32 m_totalLines = 0;
    vuvur::tagVUVUR_LINE_INFO m_grainLine{};
    UInt32 m_grainLinesToGo = 0;
    tagDEROD_LINE_INFO m_derodLine{};
    UInt8* m_derodInput = nullptr;
    tagDEROD_RC_BIT_INFO_DAT m_derodRecord[2] = {};
    UInt32 m_derodLinesToGo = 0;
    ausm::tagAUSM_IMAGE_INFO m_ausmLine{};
    UInt8* m_ausmInput = nullptr;
    UInt32 m_ausmInputToGo = 0;
    UInt32 m_ausmOutputToGo = 0;
    UInt32 m_linesDelivered = 0;
    UInt8* m_writePointer = nullptr;  // the sink's input: the next row of the band's output
    SLineFunc m_lineChain;

    static CRefCount sReference;
    static UInt8 sVuvuRInitialized;
    static UInt8 sDeroDInitialized;
    static UInt8 sAdvUSMInitialized;
    static UInt8 sSetupLineProcessing;
    static UInt8 sCallDescreenAPI;
};
