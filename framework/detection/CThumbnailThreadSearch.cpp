// The detection step of a thumbnail pass: the frame search on a copy of the preview's raw data,
// with the parameter file read again, the scan-area selection, and the frames kept.
#include "framework/detection/CThumbnailThread.h"

#include "framework/detection/CapsParameterFile.h"
#include "framework/detection/FrameSearch.h"
#include "framework/detection/ScanAreaSelection.h"
#include "framework/detection/StWorkBlock.h"
#include "framework/detection/ThumbnailFrames.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/DriverFolders.h"
#include "framework/film/CFImage.h"
#include "framework/image/CImage.h"
#include "platform/powerplant/LException.h"
#include "platform/resources/MacResources.h"

#include <algorithm>
#include <limits>

using namespace caps;

namespace {

// The most frames a pass keeps: the default-resolution table's row for film thumbnails.
constexpr EDefaultResMode kThumbnailCountMode = 22;
constexpr SInt32 kThumbnailCountFallback = 12;
// The search's statuses as the driver's errors.
constexpr int kStatusNoMemory = 224;
constexpr int kStatusNoFrame = 225;

// The table's figure is held to kMaxFrames, the bound ExecuteCAPS also puts on the result's frame
// array; a zero or negative figure counts as no entry and gives 12.
SInt32 MostFramesPerPass()
{
    const SInt32 most = CScanner::GetDPI(kThumbnailCountMode, 0);
    return most > 0 ? std::min<SInt32>(most, kMaxFrames) : kThumbnailCountFallback;
}

// Turns a nonzero status into an exception carrying that number, so the steps of ExecuteCAPS run
// in sequence and its one handler sorts the failures.
void ThrowIfStatus(SInt32 status)
{
    if (status != 0)
        throw LException(ExceptionCode(status));
}

// The parameter file of the selected model in the driver's Preferences folder.
FSSpec FramesFileSpec()
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    ThrowIfStatus(kFindPrefDriverFolder(&volume, &folder, true));
    Str255 name = {0};
    // The name is a Pascal string, its length in byte 0. GetIndString reports no error and leaves
    // an empty name when the string is missing, so the length is what tells.
    GetIndString(name, CScanner::Is2ndScanner() ? kDriverFilesStrings2nd : kDriverFilesStrings, kFramesFileItem);
    if (name[0] == 0)
        ThrowIfStatus(resNotFound);
    FSSpec spec{};
    ThrowIfStatus(FSMakeFSSpec(volume, folder, name, &spec));
    return spec;
}

// The scan area a pixel inside each edge of the frame, by the edges' strengths; a frame of
// fewer than four rows or columns gets none (the sizes would go negative).
int SelectScanArea(CAPS2_FRAME_INFO& frame)
{
    const int height = std::max(0, int(frame.height) - 4), width = std::max(0, int(frame.width) - 4);
    return CAPS2_SelectScanArea(&frame, kScanAreaByEdges, height, width);
}

} // namespace

// Each step throws its status, and the handler turns it into the return value. The parameter file
// must be read first, because the detectors take their settings from the global record it fills.
// Only LException is caught, so the unwind of a thread being deleted passes through.
SInt16 CThumbnailThread::ExecuteCAPS(CAPS2_IMAGE_INFO* inInfo, void* inData, CAPS2_SEARCH_RESULT* outResult)
{
    try {
        FSSpec spec = FramesFileSpec();
        ThrowIfStatus(CAPS2_Initialize(&spec));
        ThrowIfStatus(CAPS2_SearchOnPreview(inInfo, static_cast<unsigned char*>(inData), outResult, kReadBoth));
        // A first-frame or window pass gets the selection only when selectArea is set; a pass with
        // all three flags zero gets it as well. Entries numbered 0 are passed over.
        if (mParam.selectArea || (!mParam.windowPass && !mParam.firstFrameOnly)) {
            const int count = std::min<int>(outResult->count, kMaxFrames);
            for (int i = 0; i < count; ++i)
                if (outResult->frame[i].number != 0)
                    ThrowIfStatus(SelectScanArea(outResult->frame[i]));
        }
        return noErr;
    } catch (const LException& e) {
        // Only the search's two own numbers are translated; others go back as they came, so a
        // parameter file that fails to load comes out as 1.
        switch (e.GetErrorCode()) {
        case kStatusNoMemory:
            return memFullErr;
        case kStatusNoFrame:
            return kNoFrameFound;
        default:
            return SInt16(e.GetErrorCode());
        }
    }
}

SInt16 CThumbnailThread::GetCAPSResult(CAPS2_SEARCH_RESULT* outResult)
{
    CImage* preview = mParam.image;
    if (!preview)
        return paramErr;
    // Sizes are signed here, and the width is raised to 0 before it becomes unsigned; a negative
    // one would otherwise ask for a huge row before the test below rejects it.
    const SInt32 width = preview->GetWidth(), height = preview->GetHeight();
    // The search's image record holds 16-bit sizes.
    const UInt32 rowBytes = preview->GetRawDataSize(UInt32(std::max<SInt32>(width, 0)), 1);
    // The row is tested apart from the width: 30000 pixels fit in 16 bits, but at three bytes a
    // pixel their 90000-byte row does not.
    if (width <= 0 || height <= 0 || width > std::numeric_limits<UInt16>::max() ||
        height > std::numeric_limits<UInt16>::max() || rowBytes > std::numeric_limits<UInt16>::max())
        return paramErr;
    StWorkBlock<unsigned char> data(preview->GetRawDataSize(UInt32(width), UInt32(height)));
    if (!data)
        return WorkBlockShortage();
    StWorkBlock<CAPS2_IMAGE_INFO> info(1);
    if (!info)
        return WorkBlockShortage();
    try {
        // A preview whose pixels cannot be read has no frames.
        if (preview->GetRawData(data.get(), 0, 0, 0, 0) != UInt32(height))
            return kNoFrameFound;
        const UInt16 resolution = UInt16(std::clamp<long>(preview->GetResolution(), 0, 65535));
        *info.get() = CAPS2_IMAGE_INFO{UInt16(width), UInt16(height), resolution, resolution, UInt16(rowBytes)};
        return ExecuteCAPS(info.get(), data.get(), outResult);
    } catch (const LException& e) {
        return SInt16(e.GetErrorCode());
    }
}

// Runs the search, then keeps the records that are large enough once placed on the preview. When
// none is kept the answer is kNoFrameFound, and outFilmType and mNegative stay as they were.
SInt16 CThumbnailThread::GetCAPSCrop(TArray<SCapsResult>* outFrames, UInt32* outFilmType)
{
    outFrames->RemoveAllItems();
    StWorkBlock<CAPS2_SEARCH_RESULT> result(1);
    if (!result)
        return WorkBlockShortage();
    SInt16 status = noErr;
    try {
        status = GetCAPSResult(result.get());
        if (status != noErr)
            return status;
        CImage* preview = mParam.image;
        const Rect bounds = preview->GetBounds();
        // The limit counts records examined, not frames kept: with 14 found and a limit of 12, the
        // last two are not looked at even if earlier ones are dropped as too small.
        const int examined = std::min<int>(result.get()->count, MostFramesPerPass());
        const SInt32 filmRotation = mScanner ? mScanner->ExamineFilmRotate(preview) : 0;
        const double smallest = thumbnail::MinimumFrameSide(preview->GetResolution());
        CFImage* film = dynamic_cast<CFImage*>(preview);
        // A preview that is not a CFImage cannot tell its film type and counts as negative.
        const UInt8 previewNegative = film ? (film->IsNegativeFilm() ? 1 : 0) : 1;
        for (int i = 0; i < examined; ++i) {
            const CAPS2_FRAME_INFO& record = result.get()->frame[i];
            const Rect r = thumbnail::FrameOnPreview(record, bounds);
            if (double(r.right - r.left) < smallest || double(r.bottom - r.top) < smallest ||
                r.right <= r.left || r.bottom <= r.top)
                continue;
            // The first frame kept, not the first record found, decides the film type and
            // mNegative. This must come before AddItem, while the list is still empty.
            if (outFrames->GetCount() == 0) {
                mNegative = record.negPos == kNegativeFilm ? 1 : 0;
                *outFilmType = record.filmType;
            }
            SCapsResult kept;
            kept.rect = TRect<UInt32>(r);
            // With detectFilmType, every frame takes the first kept frame's polarity, even if its
            // own record says otherwise; one pass therefore yields one polarity.
            kept.negative = mParam.detectFilmType ? UInt8(mNegative) : previewNegative;
            kept.rotation = thumbnail::FrameRotation(record.filmType, r, filmRotation);
            kept.baseRed = record.baseRed;
            kept.baseGreen = record.baseGreen;
            kept.baseBlue = record.baseBlue;
            outFrames->AddItem(kept);
        }
        if (outFrames->GetCount() == 0)
            status = kNoFrameFound;
    } catch (const LException& e) {
        status = SInt16(e.GetErrorCode());
    }
    return status;
}
