// One pass of the final-scan thread: the device is started, the whole scan is read into the
// temporary file, the image's three stages are set up, and the bands are processed and handed
// over (twice with back-light correction); then everything of the pass is freed.
#include "framework/engine/CScanThread.h"

#include "framework/engine/CForkStream.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CocoaWindows.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/PrivateTempFiles.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/image/FImage.h"
#include "framework/image/UImage.h"
#include "framework/image/kImgZoom.h"
#include "framework/image/ColorProfiles.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/core/MacTime.h"
#include "platform/powerplant/LException.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Errors in a pass travel two ways: as the status each step returns, and as the scan error held by
// the scanner, which other code can set at any time to stop the pass. The raw scan goes to disk
// first; bands are then pulled back, resampled, processed and appended to the scanner's buffer.
// Steps share the stage descriptions, the band image and the temporary stream, so the stages must
// be set up before reading, and the stream must be read strictly in sequence. Attachments can
// replace or cancel most steps through a hook record.
constexpr UInt32 kYieldTicks = 30;
const unsigned char* const kTempFileNames[] = {
    reinterpret_cast<const unsigned char*>("\x0B~LVTemp.tmp"),
    reinterpret_cast<const unsigned char*>("\x0F~LVMirelSrc.tmp"),
    reinterpret_cast<const unsigned char*>("\x0F~LVMirelDst.tmp"),
};

struct FreeBlock {
    void operator()(char* p) const { kDisposePtr(p); }
};
using Block = std::unique_ptr<char, FreeBlock>;

// Falls back to memFullErr when the Memory Manager reports no error, so a failed allocation can't
// come back as success.
SInt16 MemoryError()
{
    const OSErr err = MemError();
    return err != noErr ? err : SInt16(memFullErr);
}

// A temporary file of the pass, by name, in the private temporary folder.
OSErr TempFileSpec(const unsigned char* name, FSSpec& spec)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (const OSErr err = kFindPrivateTempFolder(&volume, &folder))
        return err;
    const OSErr err = FSMakeFSSpec(volume, folder, name, &spec);
    // A file that doesn't exist yet still gives a usable spec, which NewTempStream needs in order
    // to create it, so fnfErr counts as success here.
    return err == fnfErr ? OSErr(noErr) : err;
}

// The status of work that may throw: its own, an LException's code, -108 for memory, -1 for
// anything else.
template <class Work> SInt16 StatusOf(Work work)
{
    // Exceptions end here as plain status codes, so the code after the call in Run and ReadImage
    // still does its clean-up.
    try {
        return work();
    } catch (const LException& e) {
        return SInt16(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    } catch (...) {
        return -1;
    }
}

// What an attachment that stopped a step of the pass answers: its error when it names one
// (a file it could not read fails the scan), else a cancel.
SInt16 HookFailure(const SScanHookParam& hook) { return hook.error != noErr ? hook.error : SInt16(userCanceledErr); }

} // namespace

UInt8 CScanThread::sSetupLineAPI = 0;

CScanThread::CScanThread(CScanner* scanner, SInt32 stackSize)
    : CThread(kDriverThreadOptions, UInt32(stackSize)), m_scanner(scanner)
{
}

CScanThread::~CScanThread() { FreeBufferMemory(); }

// The width must already be set, because the row size comes from it; rows have no padding beyond
// whole bytes. A width of 2550 gives 7650 bytes at 24 bits and (2550 + 7) / 8 = 319 at 1 bit.
// Another pixel type leaves the record as it was.
void CScanThread::SetImageInfo(UInt32 pixelType, UInt32 bits, SImageInfo& info)
{
    switch (pixelType) {
    case 1:
        info.bitsPerPixel = bits < 9 ? 8 : 16;
        info.bytesPerPixel = bits < 9 ? 1 : 2;
        info.rowBytes = info.width * info.bytesPerPixel;
        break;
    case 2:
        info.bitsPerPixel = bits < 25 ? 24 : 48;
        info.bytesPerPixel = bits < 25 ? 3 : 6;
        info.rowBytes = info.width * info.bytesPerPixel;
        break;
    case 0:
        info.bitsPerPixel = 1;
        info.bytesPerPixel = 0;
        info.rowBytes = UInt32((UInt64(info.width) + 7) / 8);
        break;
    default:
        break;
    }
}

// Aims at bands of about 512 KB, rounded down to a multiple of 16 lines before the limits apply.
// Rows of 15300 bytes give 34, so 32 lines; rows of 30000 bytes give 17, so 16, raised to 24. A
// row size of 0 is answered first to avoid dividing by it.
UInt32 CScanThread::CalcBandPixel(UInt32 rowBytes)
{
    if (rowBytes == 0)
        return 64;
    const UInt32 lines = (524288 / rowBytes) / 16 * 16;
    return std::max<UInt32>(24, std::min<UInt32>(64, lines));
}

void CScanThread::DeleteLeftTempFiles()
{
    for (const unsigned char* name : kTempFileNames) {
        FSSpec spec;
        if (TempFileSpec(name, spec) == noErr)
            kDeletePrivateTempFile(spec);
    }
}

// Creation is exclusive, so it relies on Run having deleted any leftover file of that name before
// the pass. A failure is thrown, so callers must run inside StatusOf.
std::unique_ptr<CForkStream> CScanThread::NewTempStream(const unsigned char* name)
{
    FSSpec spec;
    if (const OSErr err = TempFileSpec(name, spec))
        throw LException(err);
    auto stream = std::make_unique<CForkStream>(spec);
    stream->CreatePrivate();
    stream->SetLength(SInt64(0));
    return stream;
}

void CScanThread::DeleteTempFiles()
{
    // The streams go before the names, so no stream object is still attached to a file when it is
    // deleted.
    m_stream.reset();
    m_mirelSource.reset();
    m_mirelDestination.reset();
    DeleteLeftTempFiles();
}

// Runs after each pass and again from the destructor, so the pointers it frees are also cleared.
void CScanThread::FreeBufferMemory()
{
    DeleteTempFiles();
    delete m_bandImage;
    m_bandImage = nullptr;
    kImg_ZoomClose(&m_zoom1);
    kImg_ZoomClose(&m_zoom2);
    if (m_colorWorld)
        cmm_Close(m_colorWorld);
    m_colorWorld = nullptr;
    // The default de-gamma curve belongs to UImage and is shared; only a curve made for this pass
    // may be disposed of.
    if (m_monitorCurve != UImage::GetDefDegammaCurve16())
        kDisposePtr(reinterpret_cast<char*>(m_monitorCurve));
    m_monitorCurve = nullptr;
    m_softMasking = nullptr;
}

void CScanThread::SendPercentVal(UInt32 percent) { m_scanner->SetStartPercentVal(percent); }

// The scan error doubles as the stop request: any non-zero value ends the read.
bool CScanThread::CheckAbort() const { return m_scanner->GetScanError() != 0; }

void* CScanThread::Run()
{
    for (;;) {
        void* pool = AutoreleasePool();
        SInt16 status;
        kImg_ZoomClose(&m_zoom1);
        kImg_ZoomClose(&m_zoom2);
        m_fromFile = 0;
        status = StatusOf([&] {
            DeleteTempFiles();
            StCurResAndSetLVResFile driverResources;
            return RunPass();
        });
        {
            // The end hook is sent after failed passes too, but its cancel counts only when the
            // pass succeeded, so it can't hide an earlier failure.
            StCurResAndSetLVResFile driverResources;
            SScanHookParam hook{};
            ExecuteAttachments(kScanHookEnd, &hook);
            if (status == noErr && hook.cancel)
                status = HookFailure(hook);
        }
        // A cancel the client asked for while the pass was ending stays a cancel, and an error
        // the client's side set (the pass then stops as for a cancel) stays that error.
        if (const SInt16 held = m_scanner->GetScanError(); held != noErr && (status == noErr || status == userCanceledErr))
            status = held;
        // The status is stored before the scan is finished. The check above has already merged in
        // a held error, so success never overwrites one.
        m_scanner->SetScanError(status);
        m_scanner->FinishScan();
        FreeBufferMemory();
        m_fromFile = 0;
        // The pool is released before suspending, since the thread may stay suspended for a long
        // time and would otherwise keep the pass's autoreleased objects until the next scan.
        ReleasePool(pool);
        Suspend();
    }
}

SInt16 CScanThread::RunPass()
{
    SScanHookParam start{};
    SInt16 status = noErr;
    // A true answer means that no attachment took the step over, so the device is started here;
    // otherwise the record's error is the result of the start.
    if (ExecuteAttachments(kScanHookStart, &start)) {
        StStopMainThread stop(CThread::GetMainThreadID());
        status = m_scanner->StartScan();
    } else {
        status = start.error;
    }
    if (status == noErr && start.cancel)
        status = userCanceledErr;
    if (status != noErr)
        return status;

    // The stages are built only after a successful start because they use the scan information the
    // scanner then reports, and ReadImage needs the row size and height.
    SetUpStages();
    if (ExecuteAttachments(kScanHookReadImage, nullptr)) {
        // From here GetImageData reads from the temporary file instead of the device. The flag
        // stays 0 when an attachment has taken the read over.
        m_fromFile = 1;
        status = ReadImage(m_scanImage);
        // The device's scan ends before the processing begins. Run calls FinishScan again at the
        // end of the pass, so a second call must be harmless.
        m_scanner->FinishScan();
        if (status == noErr)
            status = m_scanner->GetScanError();  // the device's end of the scan found it spoilt
    } else {
        // The attachment that took the read over keeps its failure as the scan error.
        status = m_scanner->GetScanError();
    }
    if (status == noErr && start.cancel)
        status = userCanceledErr;
    if (status != noErr)
        return status;

    // Copied before MakeScaleInfo runs, so the loop's source keeps the size as scanned even if
    // m_scanImage is changed there.
    const SImageInfo source = m_scanImage;
    if ((status = MakeScaleInfo()) != noErr)
        return status;
    m_bandImage = new FImage;

    // The back-light library's image record holds 16-bit sizes: larger images are left as
    // they are.
    const bool backLight = m_scanner->GetMirel() != 0 && m_scaledImage.width >= 64 && m_scaledImage.height >= 64 &&
                           m_scaledImage.width <= 0xFFFF && m_scaledImage.height <= 0xFFFF &&
                           m_finalImage.bitsPerPixel != 1 && m_scanner->GetColorSetting() == 0;
    const UInt32 startPercent = m_scanner->GetStartPercentVal();
    // Back-light correction needs two loops, so the first gets half of the remaining percentage: a
    // start of 45 gives a share of 27, and the first loop ends at 72.
    const UInt32 share = backLight ? (100 - std::min<UInt32>(startPercent, 100)) / 2 : 0;
    if (!backLight)
        return BandLoop(source, 3, startPercent, share);
    // Bit 1 of the mode resamples the source and bit 2 delivers the result. The first loop only
    // resamples and processes; the second delivers, and takes the scaled image as its source
    // because the resampling is done. Without correction, mode 3 does both at once.
    if ((status = BandLoop(source, 1, startPercent, share)) != noErr)
        return status;
    return BandLoop(m_scaledImage, 2, startPercent + share, share);
}

// The scaled stage already has the requested size and the output pixel type but keeps the scan's
// bit depth; only the final stage drops to the output depth. A 48-bit scan for 24-bit output, 1000
// pixels wide, has scaled rows of 6000 bytes and final rows of 3000.
void CScanThread::SetUpStages()
{
    SScanInfo info;
    m_scanner->GetScanInfo(&info);
    m_scanImage = SImageInfo{};
    m_scanImage.xResolution = info.xResolution;
    m_scanImage.yResolution = info.yResolution;
    m_scanImage.width = geometry::Edge<UInt32>(info.width);
    m_scanImage.height = geometry::Edge<UInt32>(info.height);
    SetImageInfo(info.scanPixelType, info.scanBitDepth, m_scanImage);

    const TRect<double>& area = m_scanner->GetRequestedArea();
    m_scaledImage = SImageInfo{};
    m_scaledImage.xResolution = m_scanner->GetRequestedXResolution();
    m_scaledImage.yResolution = m_scanner->GetRequestedYResolution();
    m_scaledImage.width = geometry::Edge<UInt32>(area.Width());
    m_scaledImage.height = geometry::Edge<UInt32>(area.Height());
    m_finalImage = m_scaledImage;
    SetImageInfo(m_scanner->GetOutputPixelType(), info.scanBitDepth, m_scaledImage);
    SetImageInfo(m_scanner->GetOutputPixelType(), m_scanner->GetOutputBitDepth(), m_finalImage);
}

SInt16 CScanThread::BandLoop(const SImageInfo& source, UInt32 mode, UInt32 startPercent, UInt32 share)
{
    const UInt32 height = source.height;
    const UInt32 bandHeight = std::min(CalcBandPixel(m_scanImage.rowBytes), height);
    // The band height is 0 only for an image without lines; leaving here also avoids the division
    // by zero below.
    if (bandHeight == 0)
        return noErr;
    // Rounded up so that a short last band counts: 1000 lines in bands of 64 make 16 bands, the
    // last of 40 lines.
    const UInt32 bandCount = (height + bandHeight - 1) / bandHeight;
    UInt32 position = 0;
    UInt32 index = 0;
    while (position < height) {
        UInt32 lines = bandHeight;
        SInt16 status = MakeFinalImage(source, lines, position);
        // MakeFinalImage can change the line count. A band of 0 lines would never advance the
        // position, so it ends the loop as an error.
        if (status == noErr && lines == 0)
            status = eofErr;
        if (status != noErr)
            return status;
        position += lines;
        if ((mode & 1) && (status = Scale(source, m_scanImage, m_zoom1)) != noErr)
            return status;

        SScanHookParam hook{};
        if (ExecuteAttachments(kScanHookProcessBand, &hook)) {
            const UInt8 flags = UInt8(hook.lines & 0xFF);
            status = flags ? MultiDescreenAndScale(bandCount, index, flags) : DoFinalImageProcessing(bandCount, index, mode);
        }
        if (status == noErr && hook.cancel)
            status = HookFailure(hook);
        if (status != noErr)
            return status;

        if (mode & 2) {
            status = SetImage();
        } else {
            // Nothing is delivered in this mode, so SetImage's yield and error check don't take
            // place; both are done here, which lets a cancel set during the yield stop the loop.
            SendPercentVal(startPercent + UInt32(UInt64(share) * (index + 1) / bandCount));
            CThread::Yield(nullptr);
            status = m_scanner->GetScanError();
        }
        if (status != noErr)
            return status;
        ++index;
    }
    return noErr;
}

SInt16 CScanThread::ReadImage(const SImageInfo& scan)
{
    SInt16 status = StatusOf([&]() -> SInt16 {
        SInt16 read = noErr;
        // At least one line per band, or the read loop below would never advance.
        const UInt32 bandHeight = std::max<UInt32>(1, m_scanner->GetBandPixel(false));
        const UInt64 bandBytes = UInt64(scan.rowBytes) * bandHeight;
        // Band sizes are passed on as signed 32-bit values, so a larger band is refused before
        // anything is allocated. This also keeps the byte count of each write in range.
        if (scan.rowBytes == 0 || bandBytes > 0x7FFFFFFF)
            throw LException(paramErr);
        Block band(kNewPtr(SInt32(bandBytes)));
        if (!band)
            throw LException(MemoryError());
        m_stream = NewTempStream(kTempFileNames[0]);
        {
            // Only the stream reads the raw scan back: its name goes at once, so that no end of
            // the process, a signal or a crash included, leaves the file behind.
            FSSpec raw;
            m_stream->GetSpecifier(raw);
            kDeletePrivateTempFile(raw);
        }

        const UInt32 start = m_scanner->GetStartPercentVal();
        // The read gets half of the remaining percentage, leaving the rest for the processing:
        // from 0 it runs towards 50.
        const UInt32 share = (100 - std::min<UInt32>(start, 100)) / 2;
        UInt32 done = 0;
        m_lastYield = TickCount();
        while (done < scan.height) {
            // The unsigned difference stays right when the tick counter wraps. Thirty ticks are
            // about half a second.
            if (TickCount() - m_lastYield > kYieldTicks) {
                CThread::Yield(nullptr);
                m_lastYield = TickCount();
            }
            if (CheckAbort())
                throw LException(userCanceledErr);
            SendPercentVal(start + UInt32(UInt64(share) * done / scan.height));
            const UInt32 lines = std::min(scan.height - done, bandHeight);
            SScanHookParam hook{};
            hook.lines = lines;
            hook.rowBytes = scan.rowBytes;
            hook.buffer = reinterpret_cast<unsigned char*>(band.get());
            // An attachment that takes the band over fills the same buffer; its lines are then
            // written to the file like those from the device.
            if (ExecuteAttachments(kScanHookReadBand, &hook)) {
                StStopMainThread stop(CThread::GetMainThreadID());
                read = m_scanner->ContinueScan(SInt32(lines), hook.buffer);
            }
            if (read == noErr && hook.cancel)
                read = HookFailure(hook);
            if (read != noErr)
                break;
            SInt32 count = SInt32(UInt64(lines) * scan.rowBytes);
            if (const ExceptionCode err = m_stream->PutBytes(band.get(), count))
                throw LException(err);
            done += lines;
        }
        // Rewinds the stream, because GetImageData reads on from the marker without seeking.
        if (read == noErr)
            m_stream->SetMarker(SInt64(0), streamFrom_Start);
        return read;
    });
    // The stop for an error the client's side set (CheckAbort) keeps that error.
    if (const SInt16 held = m_scanner->GetScanError(); status == userCanceledErr && held != noErr)
        status = held;
    if (status != noErr) {
        // The error is recorded before the alert for a full disk, and the files are deleted at
        // once rather than at the end of the pass.
        m_scanner->SetScanError(status);
        if (status == dskFulErr || status == dirFulErr)
            ShowMessage(status, nullptr, false, true);
        DeleteTempFiles();
    }
    return status;
}

// File reads continue where the last call stopped, so bands must be asked for in order, with the
// row size that was written. The first row that fails ends the band with its error.
SInt16 CScanThread::GetImageData(UInt32 lines, unsigned char* buffer, UInt32 rowBytes)
{
    SScanHookParam hook{};
    hook.lines = lines;
    hook.rowBytes = rowBytes;
    hook.buffer = buffer;
    SInt16 status = noErr;
    if (ExecuteAttachments(kScanHookGetBand, &hook)) {
        if (m_fromFile) {
            if (!m_stream)
                return fnOpnErr;
            for (UInt32 i = 0; i < lines && status == noErr; ++i) {
                SInt32 count = SInt32(rowBytes);
                status = SInt16(m_stream->GetBytes(buffer + UInt64(i) * rowBytes, count));
            }
        } else {
            StStopMainThread stop(CThread::GetMainThreadID());
            status = m_scanner->ContinueScan(SInt32(lines), buffer);
        }
    }
    if (status == noErr && hook.cancel)
        status = HookFailure(hook);
    return status;
}

SInt16 CScanThread::SetImage()
{
    if (!m_bandImage)
        return noErr;
    const UInt32 rowBytes = m_bandImage->GetRowBytes();
    UInt32 left = m_bandImage->GetHeight();
    unsigned char* line = m_bandImage->GetImage();
    while (left > 0) {
        UInt32 count = left;
        // The count goes in as the lines offered and comes back as the lines taken. If 40 of 64
        // are taken, the pointer moves 40 rows and 24 lines are offered again; if none are, the
        // loop keeps trying, yielding now and then, until there is room or a scan error is set.
        m_scanner->AppendImageData(line, &count);
        // The cancel returned here is only a signal to stop; Run puts the scan error actually held
        // in its place.
        if (m_scanner->GetScanError() != 0)
            return userCanceledErr;
        line += UInt64(count) * rowBytes;
        // Limits the subtraction so that the unsigned remainder can't wrap below 0 and keep the
        // loop running.
        left -= std::min(left, count);
        if (TickCount() - m_lastYield > kYieldTicks) {
            CThread::Yield(nullptr);
            m_lastYield = TickCount();
        }
    }
    return noErr;
}
