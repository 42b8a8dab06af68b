// The attachment's messages, the start of a dust-removal scan (both passes and the library), the
// reads from the corrected file and the library's progress.
#include "framework/film/CVoraOneAttachment.h"

#include "framework/engine/CForkStream.h"
#include "framework/engine/CScanThread.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CTarvoParam.h"
#include "framework/engine/CThread.h"
#include "framework/engine/PrivateTempFiles.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/film/PerProcessFiles.h"
#include "framework/image/ColorProfiles.h"
#include "libs/dustremoval/Quenby.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacTime.h"
#include "platform/powerplant/LException.h"

#include <algorithm>
#include <new>

// Named, not anonymous: a unity batch holds this file beside the pass's.
namespace vora_start {

constexpr SInt16 kCorrectionFailed = -20005;
constexpr UInt16 kProgressInterval = 10;

// The library's answers.
enum : UInt8 {
    kVoraCorrected = 0,
    kVoraCancelled = 1,
    kVoraNoDefect = 2,
    kVoraNoSignal = 3,
    kVoraTooSmall = 21,
    kVoraBudgetTooSmall = 80,
};

// Used both to make the names and to find those left behind, so the two agree.
const perprocess::SName kVisibleName{"~VisFile", ".tmp"};
const perprocess::SName kInfraredName{"~IrFile", ".tmp"};

FSSpec FileSpec(SInt16 volume, SInt32 folder, const perprocess::SName& name)
{
    Str63 file;
    perprocess::MakeName(name, file);
    FSSpec spec{};
    // fnfErr is no failure: the spec may name a file yet to be made.
    const OSErr err = FSMakeFSSpec(volume, folder, file, &spec);
    if (err != noErr && err != fnfErr)
        throw LException(err);
    return spec;
}

// What the scan error says when the library was stopped: the error itself, a cancel if none.
SInt16 PendingError(CScanner& scanner)
{
    const SInt16 held = scanner.GetScanError();
    return held != noErr ? held : SInt16(userCanceledErr);
}

} // namespace vora_start

using namespace vora_start;

// The library's progress call carries only a percentage, so the object it belongs to is found
// through this pointer. The object constructed last holds it.
CVoraOneAttachment* CVoraOneAttachment::sCurVoraObj = nullptr;

CVoraOneAttachment::CVoraOneAttachment(CScanner* scanner) : LAttachment(msg_AnyMessage, true), m_scanner(scanner)
{
    sCurVoraObj = this;
}

CVoraOneAttachment::~CVoraOneAttachment()
{
    // A newer object may have taken the pointer over; then it is left alone.
    if (sCurVoraObj == this)
        sCurVoraObj = nullptr;
    if (m_colorWorld)
        cmm_Close(m_colorWorld);
    CloseVisibleFile();
}

void CVoraOneAttachment::CloseVisibleFile()
{
    // The stream goes first, so that the file is closed before it is deleted. m_visibleMade keeps
    // a second call, or one before any scan, from deleting anything.
    m_stream.reset();
    if (m_visibleMade)
        kDeletePrivateTempFile(m_visibleFile);
    m_visibleMade = false;
}

void CVoraOneAttachment::ClearInfraredFlag()
{
    SScanInfo info;
    m_scanner->GetScanInfo(&info);
    if (info.multiFlag == 0)
        return;
    info.multiFlag = 0;
    m_scanner->SetScanInfo(&info);
}

// Outside FAU mode or with the setting off, the host does its usual work. Where this class does a
// step itself, it turns the host off for that message. Errors of the start and of the band reads
// reach the host through the record's cancel and error fields, so they are thrown to the handlers
// at the end.
void CVoraOneAttachment::ExecuteSelf(MessageT message, void* ioParam)
{
    SetExecuteHost(true);
    if (!m_scanner || !m_scanner->IsFAUMode() || m_scanner->GetVoraSetting() == kVoraOff)
        return;
    auto* record = static_cast<SScanHookParam*>(ioParam);
    try {
        switch (message) {
        case kScanHookStart:
            SetExecuteHost(false);
            if (const SInt16 err = HandleStartScan())
                throw LException(err);
            break;
        case kScanHookReadImage: {
            // The record-less message: a file that cannot be opened becomes the scan error, which
            // the thread ends its read with.
            m_stream.reset();
            auto stream = std::make_unique<CForkStream>(m_visibleFile);
            try {
                stream->OpenDataFork(fsCurPerm);
            } catch (const LException& e) {
                SetExecuteHost(false);
                m_scanner->SetScanError(SInt16(e.GetErrorCode()));
                break;
            }
            // Stored only once it is open; after a failed open m_stream stays empty and
            // HandleReadScan answers fnOpnErr.
            m_stream = std::move(stream);
            break;
        }
        case kScanHookReadBand:
            SetExecuteHost(false);
            if (record)
                if (const SInt16 err = HandleReadScan(record->lines, record->rowBytes, record->buffer))
                    throw LException(err);
            break;
        case kScanHookEnd:
            // The flag has to be cleared along with the file, as HandleStartScan leaves it set for
            // the rest of the scan.
            CloseVisibleFile();
            ClearInfraredFlag();
            break;
        default:
            break;
        }
    } catch (const LException& e) {
        if (record) {
            record->cancel = 1;
            record->error = SInt16(e.GetErrorCode());
        }
    } catch (const std::bad_alloc&) {
        if (record) {
            record->cancel = 1;
            record->error = memFullErr;
        }
    }
}

// Each call goes on from the stream's position, so bands have to be asked for in order.
SInt16 CVoraOneAttachment::HandleReadScan(UInt32 lines, UInt32 bytesPerLine, unsigned char* buffer)
{
    if (!m_stream)
        return fnOpnErr;
    const UInt64 bytes = UInt64(lines) * bytesPerLine;
    // The count handed to the stream is signed 32 bits: 50000 lines of 50000 bytes, 2.5 billion,
    // are refused.
    if (bytes > 0x7FFFFFFF)
        return paramErr;
    SInt32 count = SInt32(bytes);
    return SInt16(m_stream->GetBytes(buffer, count));
}

// Scans the visible image to one file and the infrared to another, then lets the library correct
// the visible one. That file stays for the reads that follow; the infrared file is deleted before
// returning. Both kinds of exception caught here become the returned code.
SInt16 CVoraOneAttachment::HandleStartScan()
{
    // Null until the infrared pass is about to start, so the clean-up at the end touches that file
    // only if it may exist.
    const FSSpec* infraredFile = nullptr;
    FSSpec infrared{};
    SInt16 result = noErr;
    try {
        CloseVisibleFile();
        SInt16 volume = 0;
        SInt32 folder = 0;
        if (const OSErr err = kFindPrivateTempFolder(&volume, &folder))
            throw LException(err);
        // What a process that is gone left under these names.
        perprocess::DeleteLeft({kVisibleName, kInfraredName}, [](size_t) { return false; });
        m_visibleFile = FileSpec(volume, folder, kVisibleName);
        infrared = FileSpec(volume, folder, kInfraredName);

        SScanInfo scan;
        m_scanner->GetScanInfo(&scan);
        scan.multiFlag = 0;
        m_scanner->SetScanInfo(&scan);

        // The library wants equal resolutions: the visible file is resampled to the higher one.
        SScanInfo visible = scan;
        SVoraPass pass;
        pass.scanWidth = pass.outWidth = geometry::Edge<UInt32>(scan.width);
        pass.scanHeight = pass.outHeight = geometry::Edge<UInt32>(scan.height);
        // Only the axis of lower resolution is stretched: at 4800 by 2400 the number of lines
        // doubles and the row size stays.
        if (scan.xResolution > scan.yResolution) {
            pass.outHeight = ConvertRes_<UInt32>(pass.scanHeight, scan.yResolution, scan.xResolution);
            visible.height = pass.outHeight;
            visible.yResolution = scan.xResolution;
        } else if (scan.xResolution < scan.yResolution) {
            pass.outWidth = ConvertRes_<UInt32>(pass.scanWidth, scan.xResolution, scan.yResolution);
            visible.width = pass.outWidth;
            visible.xResolution = scan.yResolution;
            // Wider rows need a new size: 48 bits are 6 bytes, so 5000 pixels take 30000.
            visible.bytesPerLine = UInt32(UInt64(scan.scanBitDepth) / 8 * pass.outWidth);
        }
        // Set before the scan, so that a file left half written by a failure is deleted by the
        // next CloseVisibleFile.
        m_visibleMade = true;
        if (const SInt16 err = Scan(pass, &visible.scanPixelType, &visible.scanBitDepth, &visible.bytesPerLine,
                                    false, m_visibleFile))
            throw LException(err);
        // Goes to the scanner with the visible info after both passes and stays set until
        // ClearInfraredFlag, on failure or at the end of the scan.
        visible.multiFlag = 1;

        // The infrared pass: wider, at its own resolution, kept inside the film area.
        SScanInfo current;
        m_scanner->GetScanInfo(&current);
        SInt32 irX = 0, irY = 0;
        CScanner::GetScanResolution(CScanner::sVoraIrResolutions, CScanner::sNumOfVoraIrResolutions, 1,
                                    SInt32(visible.yResolution), irX, irY);
        UInt32 filmResolution = 0;
        TRect<UInt32> filmArea;
        m_scanner->GetFilmScanArea(&filmResolution, &filmArea);
        // The same area in the visible file's resolution, which gives the plan one scale for both
        // axes; each origin is converted from the resolution of its own axis.
        SScanInfo widened = current;
        widened.xResolution = visible.xResolution;
        widened.yResolution = visible.yResolution;
        widened.originX = ConvertRes_<double>(current.originX, current.xResolution, visible.xResolution);
        widened.originY = ConvertRes_<double>(current.originY, current.yResolution, visible.yResolution);
        widened.width = visible.width;
        widened.height = visible.height;
        const double filmWidth = ConvertRes_<double>(double(filmArea.Width()), filmResolution, visible.xResolution);
        SInfraredPlan plan = PlanInfraredPass(widened, filmWidth, UInt32(irX), UInt32(irY));
        m_scanner->SetScanInfo(&plan.scan);
        infraredFile = &infrared;
        if (const SInt16 err = Scan(plan.pass, &plan.scan.scanPixelType, &plan.scan.scanBitDepth,
                                    &plan.scan.bytesPerLine, true, infrared))
            throw LException(err);

        // The rest of the scan reads the visible file as it now is.
        m_scanner->SetScanInfo(&visible);
        result = RunLibrary(infrared, visible);
    } catch (const LException& e) {
        result = SInt16(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        result = memFullErr;
    }
    if (infraredFile)
        kDeletePrivateTempFile(*infraredFile);
    if (result != noErr)
        ClearInfraredFlag();
    return result;
}

SInt16 CVoraOneAttachment::RunLibrary(const FSSpec& infraredFile, const SScanInfo& visible)
{
    // The library's 0 to 100 percent fills the range up to 80: from a base of 30 the span is 50,
    // and 40 percent shows as 50. A base of 80 or more leaves a span of 0, so the display stands
    // still.
    m_progressBase = m_scanner->GetStartPercentVal();
    m_progressSpan = 80 - std::min<UInt32>(m_progressBase, 80);
    UInt32 filmResolution = 0;
    TRect<UInt32> filmArea, area2400;
    m_scanner->GetFilmScanArea(&filmResolution, &filmArea);
    GetContrastBounds<UInt32>(SInt16(filmResolution), filmArea, 2400, area2400);
    tagVORA1_IMAGE_INFO visibleInfo{}, infraredInfo{};
    DescribeForLibrary(visible, area2400.left, visibleInfo, infraredInfo);

    const SInt16 setting = m_scanner->GetVoraSetting();
    // The two scales run opposite ways: setting 0 gives level 2, 1 gives 1 and 2 gives 0; any
    // other setting gives 1.
    const UInt16 level = setting == 0 ? 2 : setting == 1 ? 1 : setting == 2 ? 0 : 1;
    // Doubled as soon as one axis reaches 2400. If the library still finds it too small, the scan
    // ends with memFullErr.
    const UInt32 budget = visible.xResolution > 2399 || visible.yResolution > 2399 ? 0x1400000 : 0xA00000;

    StReadParamFile parameters;
    if (!parameters.GetData()) {
        const SInt16 err = parameters.GetError();
        return err != noErr ? err : SInt16(memFullErr);
    }
    unsigned char product[256] = {0};
    m_scanner->GetDeviceName(product);
    // Local copies, as the pointers handed to the library are not const.
    FSSpec visibleFile = m_visibleFile, irFile = infraredFile;
    m_lastYield = TickCount();
    const UInt8 answer =
        Vora1Execute(&visibleFile, &visibleInfo, &irFile, &infraredInfo, budget, parameters.GetData(),
                     parameters.GetDataSize(), reinterpret_cast<const char*>(product), level, kProgressInterval,
                     VoraProgressProc);
    switch (answer) {
    // Finding no defect, no signal or too small an image is no failure: the scan goes on with the
    // visible file.
    case kVoraCorrected:
    case kVoraNoDefect:
    case kVoraNoSignal:
    case kVoraTooSmall:
        return noErr;
    case kVoraCancelled:
        // Stopped for a cancel or a device failure: the scan ends with it.
        return PendingError(*m_scanner);
    case kVoraBudgetTooSmall:
        return memFullErr;
    default:
        return kCorrectionFailed;
    }
}

// A result of 1 asks the library to stop, for any scan error and not only a cancel; RunLibrary
// then returns that error through PendingError.
UInt8 CVoraOneAttachment::VoraProgressSelf(UInt8 percent)
{
    m_scanner->SetStartPercentVal(m_progressBase + m_progressSpan * percent / 100);
    // The client's cancel comes on its own thread: it gets its turn now and then.
    if (TickCount() - m_lastYield > kYieldTicks) {
        CThread::Yield(nullptr);
        // Read again after the yield, so that the time other threads took does not count towards
        // the next one.
        m_lastYield = TickCount();
    }
    return m_scanner->GetScanError() != noErr ? 1 : 0;
}

UInt8 CVoraOneAttachment::VoraProgressProc(UInt8 percent)
{
    CVoraOneAttachment* current = GetCurrentVoraObject();
    // Without a current object the answer is 0, which does not ask the library to stop.
    return current ? current->VoraProgressSelf(percent) : 0;
}
