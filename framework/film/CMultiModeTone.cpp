// Each area of a run with its own tone: the area prepared as the tone analysis takes it (the
// conversions the scan flow applies to the delivered rows), its document type, its automatic
// tone tables, the document-type check of an image object, and the 75 dpi copy of the
// whole-area scan that block selection works on.
#include "framework/film/CMultiMode.h"

#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CTarvoParam.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ShowMessage.h"
#include "framework/film/MultiCropPixels.h"
#include "framework/film/MultiModeSupport.h"
#include "framework/image/CImage.h"
#include "framework/image/ImageParam.h"
#include "framework/image/UImage.h"
#include "framework/image/kImgZoom.h"
#include "framework/toneanalysis/AdaptiveGamma.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LWindow.h"

#include <algorithm>
#include <cstring>
#include <limits>

using namespace multicaps;
using multicrop::Block;
using multicrop::NewBlock;

namespace {

// One tone table: 65536 entries of two bytes.
constexpr UInt32 kGammaTableBytes = 0x20000;
constexpr UInt32 kBlockSelectionResolution = 75;

// The source kind the tone analysis reads the scan as.
UInt16 SourceKind(bool textCheck)
{
    // On film the text check makes no difference; ICAP_AUTOBRIGHT chooses the kind there.
    if (!Film())
        return textCheck ? 0x1000 : 0x1080;
    return caps::U32(ICAP_AUTOBRIGHT) == 1 ? 0x3200 : 0x3100;
}

// Bits per pixel, or 0 for a mode not listed, black and white among them. GetStadImage gives up on
// 0, while DoScale75DPI expands 1-bit rows to grey and does not ask.
UInt32 PixelBits(EColorMode mode)
{
    switch (mode) {
    case kColorModeGray8: return kPixelGray8;
    case kColorModeGray16: return kPixelGray16;
    case kColorModeColor24:
    case kColorModeColor8Extra: return kPixelRGB24;
    case kColorModeColor48: return kPixelRGB48;
    default: return 0;
    }
}

// The idle processing held off for a scope.
struct StIdleHalt {
    StIdleHalt() { CIop::AppliedIdleHalt(); }
    ~StIdleHalt() { CIop::CanceledIdleHalt(); }
    StIdleHalt(const StIdleHalt&) = delete;
    StIdleHalt& operator=(const StIdleHalt&) = delete;
};

// The parameter data the analysis is tuned by: null, with the error, when there is none.
const void* ParamData(const StReadParamFile& file, SInt16& error)
{
    error = noErr;
    if (file.GetData())
        return file.GetData();
    // A missing error or kParamFileNoMemory is replaced by the memory error; any other error of
    // the file passes through.
    error = file.GetError() != noErr && file.GetError() != kParamFileNoMemory ? file.GetError() : MemoryError();
    return nullptr;
}

void ProductName(CScanner* scanner, char (&name)[256])
{
    std::memset(name, 0, sizeof name);
    if (scanner)
        scanner->GetDeviceName(reinterpret_cast<unsigned char*>(name));
}

// A 1-bit row as 8-bit grey (1 black).
void ExpandBits(const UInt8* bits, UInt32 width, UInt8* grey)
{
    // The leftmost pixel is the high bit: pixel 10 is tested with 0x20 in byte 1, and a byte 0xA0
    // gives 0, 255, 0 and then five times 255.
    for (UInt32 x = 0; x < width; ++x)
        grey[x] = (bits[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
}

// The area's automatic tone tables into a new block in place of the old ones. Tables the
// analysis cannot make leave this area without automatic tone; the next area's capabilities
// switch it on again.
SInt16 MakeStadTables(const stad::tagSTAD_IMAGE_INFO& info, const char* product, const void* image, const void* data,
                      UInt32 dataSize, UInt16 docType, UInt16*& tables)
{
    const UInt32 channels = info.Colors;
    kDisposePtr(reinterpret_cast<char*>(tables));
    // The block passes to the caller's pointer, which has to free it with kDisposePtr. Three
    // channels take 393216 bytes.
    tables = reinterpret_cast<UInt16*>(NewBlock(UInt64(channels) * kGammaTableBytes).release());
    if (!tables)
        return MemoryError();
    const UInt8 request = 0;
    stad::tagSTAD_GAMMA_INFO gamma{};
    gamma.DocTypeStatus = docType;
    gamma.UnitSize = 2;
    gamma.TableSize = 65536;
    gamma.NumberOfTables = channels;
    if (stad::AdaptiveGammaGenerate(&request, product, &info, image, &gamma, tables, dataSize, data) != 0) {
        caps::SetRaw(kStadProcessing, 0);
        return noErr;
    }
    // A single table made for three channels serves all of them. The offsets count 16-bit entries,
    // so 65536 lands on the second table, 0x20000 bytes in.
    if (channels == 3 && gamma.NumberOfTables == 1) {
        std::memcpy(tables + 65536, tables, kGammaTableBytes);
        std::memcpy(tables + 2 * 65536, tables, kGammaTableBytes);
    }
    return noErr;
}

} // namespace

// Reads the spool file row by row, so that only the reduced copy is held whole. The copy is left
// in mImageBuffer for the caller. The three sizes are also set when a later step fails, so only
// the return value tells whether the copy can be used.
SInt16 CMultiMode::DoScale75DPI(UInt32* res, UInt32* width, UInt32* height)
{
    if (!res || !width || !height)
        return paramErr;
    const EColorMode mode = GetScanColorMode();
    const bool bits = mode == kColorModeBlackWhite;
    const UInt64 sourceRowBytes = RowBytesOf(mode, mSpoolWidth);
    // The copy is 8-bit grey for black and white: block selection reads whole samples.
    const UInt64 lineBytes = bits ? mSpoolWidth : sourceRowBytes;
    // Nothing is copied in this case: the sizes are reported and mImageBuffer stays as it was. A
    // 1-bit scan cannot take this way, as its rows still have to be expanded.
    if (mXResolution == kBlockSelectionResolution && mYResolution == kBlockSelectionResolution && !bits) {
        *res = kBlockSelectionResolution;
        *width = mSpoolWidth;
        *height = mSpoolHeight;
        return noErr;
    }
    kDisposePtr(reinterpret_cast<char*>(mImageBuffer));
    mImageBuffer = nullptr;
    if (mXResolution == 0 || mYResolution == 0 || mSpoolWidth == 0 || mSpoolHeight == 0)
        return paramErr;
    // Each axis is reduced by its own resolution and rounded down: 2550 samples at 300 dpi give
    // 637.
    const UInt64 w = UInt64(mSpoolWidth) * kBlockSelectionResolution / mXResolution;
    const UInt64 h = UInt64(mSpoolHeight) * kBlockSelectionResolution / mYResolution;
    const UInt32 pixelBits = bits ? kPixelGray8 : PixelBits(mode);
    const UInt64 targetRowBytes = w * (pixelBits / 8);
    if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF)
        return paramErr;

    SInt16 e = noErr;
    kZoomInfo* zoom = nullptr;
    // A 1-bit scan already at 75 dpi comes through here: no zoom is opened, and its rows are only
    // expanded and copied.
    const bool same = w == mSpoolWidth && h == mSpoolHeight;
    if (!same) {
        const int32_t opened = kImg_ZoomOpen(&zoom, UInt32(w), UInt32(h), mSpoolWidth, mSpoolHeight, pixelBits);
        if (opened != kZoomNoError)
            e = opened == kZoomOutOfTurn ? SInt16(memFullErr) : SInt16(paramErr);
    }
    Block line = NewBlock(sourceRowBytes);
    Block grey = bits ? NewBlock(lineBytes) : Block();
    if (e == noErr) {
        mImageBuffer = NewBlock(targetRowBytes * h).release();
        if (!line || (bits && !grey) || !mImageBuffer)
            e = MemoryError();
    }
    if (e == noErr)
        e = MultiCreateFile(kMultiFileSpool, false);
    UInt64 done = 0;
    for (UInt32 y = 0; e == noErr && y < mSpoolHeight; ++y) {
        if ((e = MultiReadFile(kMultiFileSpool, 1, UInt32(sourceRowBytes), line.get())) != noErr)
            break;
        const UInt8* from = line.get();
        if (bits) {
            ExpandBits(line.get(), mSpoolWidth, grey.get());
            from = grey.get();
        }
        if (!zoom) {
            std::memcpy(mImageBuffer + UInt64(y) * targetRowBytes, from, targetRowBytes);
            ++done;
            continue;
        }
        // A source line may complete no line of the copy or, when enlarging, more than one, so
        // ready says how many to fetch before the next line is sent.
        int32_t ready = 0;
        if (kImg_ZoomSend(zoom, from, &ready) != kZoomNoError) {
            e = kImageMemory;
            break;
        }
        // Never more lines than the copy holds.
        while (ready > 0 && done < h) {
            if (kImg_ZoomRead(zoom, mImageBuffer + done * targetRowBytes, &ready) != kZoomNoError) {
                e = kImageMemory;
                break;
            }
            ++done;
        }
    }
    if (e == memFullErr)
        e = kImageMemory;
    // The file is closed but not removed, so that it can be opened again later in the run.
    MultiDeleteFile(kMultiFileSpool, false);
    // Reached after errors too, so that an opened zoom is given back; the pointer is still null
    // when none was needed. A failure to close counts only if nothing failed before.
    const int32_t closed = kImg_ZoomClose(&zoom);
    if (e == noErr && closed != kZoomNoError)
        e = kImageMemory;
    *res = kBlockSelectionResolution;
    *width = UInt32(w);
    *height = UInt32(h);
    return e;
}

// First works out the mode and row size the area will have, then converts it row by row: expansion
// to 16 bits, masking, grey. The result is left in mImageBuffer, which AnalyseArea frees, also
// after an error.
SInt16 CMultiMode::GetStadImage(EColorMode& mode, UInt32& rowBytes)
{
    StIdleHalt idleHalt;
    const EColorMode fileMode = GetScanColorMode();
    const UInt32 width = mCorrectedWidth;
    mode = fileMode;
    rowBytes = UInt32(RowBytesOf(mode, width));
    const SScanFlow* flow = SetMultiScanFlow(false);
    bool toGrey = false;
    const bool expand = flow && flow->monitorCurve != 0 && !Is16bitMode(fileMode);
    const bool masking = flow && flow->softMasking != 0 && IsColorMode(fileMode);
    // The mode is turned grey before its depth is raised, though the pixels are expanded first;
    // both orders end alike. With both on, a 24-bit colour row of 1000 pixels goes from 3000 bytes
    // to 1000, then to 2000 bytes of 16-bit grey.
    if (flow && flow->colorToGray != 0 && IsColorMode(fileMode)) {
        mode = Is16bitMode(mode) ? kColorModeGray16 : kColorModeGray8;
        rowBytes = UInt32(RowBytesOf(mode, width));
        toGrey = true;
    }
    if (expand) {
        mode = IsColorMode(mode) ? kColorModeColor48 : kColorModeGray16;
        rowBytes = UInt32(RowBytesOf(mode, width));
    }
    // Rows are rounded up to a multiple of four bytes: 1001 colour pixels of 24 bits take 3003
    // bytes and get 3004.
    const bool padded = rowBytes % 4 != 0;
    if (padded)
        rowBytes = (rowBytes + 3) / 4 * 4;
    const EMultiFileType file = mUseCorrectedFile ? kMultiFileCorrected : kMultiFileSpool;
    // Rows that need no change are taken from the file as they are, without the row loop below.
    if (!expand && !masking && !padded && !toGrey)
        return GetFileImage(file);

    kDisposePtr(reinterpret_cast<char*>(mImageBuffer));
    mImageBuffer = nullptr;
    const UInt32 fileBits = PixelBits(fileMode);
    if (fileBits == 0)
        return -1;
    const UInt16* degamma = UImage::GetDefDegammaCurve16();
    SMasking* matrix = masking ? UImage::GetSoftMaskingData(SInt32(caps::U32(ICAP_LIGHTPATH)),
                                                            UInt8(caps::U32(ICAP_AUTOBRIGHT) & 0xFF),
                                                            IsColorMode(fileMode) ? 2 : 1, 0)
                               : nullptr;
    const UInt64 fileRowBytes = RowBytesOf(fileMode, width);
    mImageBuffer = NewBlock(UInt64(rowBytes) * mCorrectedHeight).release();
    Block line = NewBlock(fileRowBytes);
    if (!mImageBuffer || !line || (expand && !degamma))
        return MemoryError();
    SInt16 e = OpenFileImage();
    CIop* iop = CIop::GetIop();
    if (e == noErr && !LWindow::FindWindowByID(GetMultiScanDlog())) {
        MultiCreateProgress();
        if (iop)
            iop->CreateProgressWindow(true);
    }
    // Progress starts where it stands and ends at 60, or ten further once past 50: from 30 it runs
    // to 60, from 55 to 65.
    const UInt32 start = mScanner ? mScanner->GetStartPercentVal() : 0;
    const UInt32 end = start > 50 ? start + 10 : 60;
    for (UInt32 y = 0; e == noErr && y < mCorrectedHeight; ++y) {
        // A cancel ends the loop only once it stands as a scan error, and that error becomes the
        // result.
        if (iop && iop->IsScanCancel() && mScanner && mScanner->GetScanError() != noErr) {
            e = mScanner->GetScanError();
            break;
        }
        if ((e = ReadFileImage(1, UInt32(fileRowBytes), line.get())) != noErr)
            break;
        SImageParam param{fileBits, width, 1, UInt32(fileRowBytes), line.get()};
        // This block, like grey below, owns the converted row while param points into it, so it
        // must last until the memcpy.
        Block expanded;
        if (expand) {
            expanded.reset(UImage::DoApplyGammaAnd8bitTo16bit(&param, degamma, degamma, degamma, nullptr));
            if (!expanded) {
                e = MemoryError();
                break;
            }
            // From here on param describes the expanded samples, so masking and grey conversion
            // work at 16 bits.
            param.pixelType = fileBits == kPixelRGB24 ? kPixelRGB48 : kPixelGray16;
            param.rowBytes *= 2;
            param.data = expanded.get();
        }
        if (matrix && IsColorType(param.pixelType))
            UImage::DoMaskingImage(&param, matrix);
        Block grey;
        if (toGrey && IsColorType(param.pixelType)) {
            const UInt32 greyType = param.pixelType == kPixelRGB48 ? kPixelGray16 : kPixelGray8;
            grey = NewBlock(UInt64(width) * BytesPerPixel(greyType));
            if (!grey) {
                e = MemoryError();
                break;
            }
            const SImageParam to{greyType, width, 1, width * BytesPerPixel(greyType), grey.get()};
            UImage::DoColorToGray(param, to, flow->colorToGray == 2 ? 1 : 0);
            param = to;
        }
        // The converted row has no padding, so copying the full target row size could read past
        // its end.
        std::memcpy(mImageBuffer + UInt64(y) * rowBytes, param.data, std::min<UInt64>(param.rowBytes, rowBytes));
        MultiSetProgress(y + 1, mCorrectedHeight, start, end);
    }
    DeleteFileImage(false);
    return e;
}

SInt16 CMultiMode::GetDocType(UInt16* docType) { return AnalyseArea(docType, false); }

// With the automatic tone switched off this succeeds without analysing and leaves docType as it
// was.
SInt16 CMultiMode::GetStadGamma(UInt16* docType)
{
    if (caps::U32(kStadProcessing) == 0)
        return noErr;
    return AnalyseArea(docType, true);
}

// One path serves the document type alone and the type with tables: the area is converted, the
// parameter data loaded, the type recognised and, if asked, the tables made. The picture buffer is
// freed at the single exit, whether or not a step failed.
SInt16 CMultiMode::AnalyseArea(UInt16* docType, bool tables)
{
    EColorMode mode = kColorModeGray8;
    UInt32 rowBytes = 0;
    SInt16 e = GetStadImage(mode, rowBytes);
    if (e == noErr) {
        StReadParamFile file;
        // The data belongs to file, so everything that uses it stays in this scope. When it is
        // null, e holds the reason and the analysis is skipped.
        if (const void* data = ParamData(file, e)) {
            stad::tagSTAD_IMAGE_INFO info{};
            info.DevTypeOption = SourceKind(false);
            // Taken from the converted mode, not the file's: a colour scan turned grey is
            // described as one channel.
            info.Colors = IsColorMode(mode) ? 3 : 1;
            info.BitsPerSample = Is16bitMode(mode) ? 16 : 8;
            info.ByteOrder = 1;
            info.ColorOrder = 1;
            info.Width = mCorrectedWidth;
            info.RowBytes = rowBytes;
            info.Height = mCorrectedHeight;
            info.XResolution = mXResolution;
            info.YResolution = mYResolution;
            info.AreaWidth = mCorrectedWidth;
            info.AreaHeight = mCorrectedHeight;
            info.GammaInputBits = 16;
            info.GammaOutputBits = 16;
            char product[256];
            ProductName(mScanner, product);
            UInt16 type = 0;
            // A document the analysis cannot tell is no failure: its type is 0.
            if (stad::DocumentTypeRecognize(0, product, &info, mImageBuffer, &type, file.GetDataSize(), data) != 0)
                type = 0;
            if (docType)
                *docType = type;
            // The type just found goes into the tables, 0 included, even when the caller passed no
            // docType.
            if (tables)
                e = MakeStadTables(info, product, mImageBuffer, data, file.GetDataSize(), type, mStadGamma);
        }
    }
    if (e == memFullErr)
        e = kImageMemory;
    if (e != noErr)
        ShowMessage(e, nullptr, false, true);
    kDisposePtr(reinterpret_cast<char*>(mImageBuffer));
    mImageBuffer = nullptr;
    return e;
}

// Gives 0 for a missing image, missing data or parameters and a document that is not recognised,
// and shows no message. Unlike AnalyseArea it works on its own block and leaves mImageBuffer
// alone.
UInt16 CMultiMode::GetDocumentType(CImage* image, unsigned char textRequest, short resolution, const Rect& rect,
                                   const SScanFlow* flow)
{
    if (!image)
        return 0;
    TRect<double> area(rect);
    // An empty rectangle stands for the whole image.
    if (area.IsEmpty())
        area.SetRect(0, 0, image->GetWidth(), image->GetHeight());
    stad::tagSTAD_IMAGE_INFO info{};
    // The block takes over the rows MakeStadImageInfo returns, so each return below frees them.
    Block data(image->MakeStadImageInfo(resolution, &area, info, 0, flow));
    if (!data)
        return 0;
    info.DevTypeOption = SourceKind(textRequest != 0);
    info.GammaInputBits = 16;
    info.GammaOutputBits = 16;
    StReadParamFile file;
    SInt16 e = noErr;
    const void* parameters = ParamData(file, e);
    if (!parameters)
        return 0;
    char product[256];
    ProductName(mScanner, product);
    UInt16 type = 0;
    if (stad::DocumentTypeRecognize(0, product, &info, data.get(), &type, file.GetDataSize(), parameters) != 0)
        return 0;
    return type;
}
