// CAPS2_SearchOnPreview: the holder on the preview, then the detectors that fit it, then the
// frames as the caller's records.
#include "framework/detection/FrameSearch.h"

#include "framework/detection/FilmPositions.h"
#include "framework/detection/FrameSearchSteps.h"
#include "framework/detection/HolderRecognition.h"
#include "framework/detection/Snakes.h"
#include "framework/detection/StWorkBlock.h"
#include "framework/detection/StripAreas.h"

#include <algorithm>
#include <memory>

namespace caps {

using search::OwnedList;

namespace {

// Runs one preview search from end to end: it checks the row size, turns the image for one model,
// has the holder recognised and passes control to the detector for that holder. The detectors all
// fill the same kind of owned list, which Convert writes into the caller's frame records, swapping
// the axes back if the image was turned. Settings come from the global param, which must be filled
// beforehand. The turned copy and the lists sit in owning pointers, so early returns free them
// too. Frame records are written only after a detector reports kSearchDone.
struct BufferDisposer {
    void operator()(unsigned char* p) const { kDisposePtr(reinterpret_cast<char*>(p)); }
};

OwnedList NewOwnedList() { return OwnedList(reinterpret_cast<FilmPosition*>(kNewPtr(sizeof(FilmPosition)))); }

// The configured frames of the debug path, as they are.
int DebugFrames(OwnedList& final)
{
    final = NewOwnedList();
    if (!final)
        return kSearchNoMemory;
    const int count = std::clamp(param.DebugNumber, 0, kDebugEntries);
    for (int i = 0; i < count; ++i) {
        CapsRect r = param.DebugRect[i];
        // Configured rectangles were never measured, so their edge strengths are marked as such.
        r.edgeLeft = r.edgeRight = r.edgeTop = r.edgeBottom = kUnmeasuredEdge;
        final->rect[i] = r;
        final->format[i] = param.DebugType1[i];
        final->negPos[i] = param.DebugType3[i];
    }
    final->count = count;
    return kSearchDone;
}

int MountFrames(const unsigned char* image, const CAPS2_IMAGE_INFO* info, OwnedList& final)
{
    // The list from DetectMount is owned from here on; SnakesMount then refines each rectangle in
    // place.
    final.reset(DetectMount(image, info, &param));
    if (!final)
        return kSearchNoMemory;
    for (int f = 0; f < final->count; ++f)
        SnakesMount(image, info, &final->rect[f], &param.MountSleeveSnakes);
    return kSearchDone;
}

int LargeFrame(const unsigned char* image, const CAPS2_IMAGE_INFO* info, int holder, int mode, OwnedList& final)
{
    const SnakesParameter edges{0, 0, 0, 0, holder == kHolderLargeGuide ? 40 : 320, 40, 0, 0, 1300.0, 0};
    final = NewOwnedList();
    if (!final)
        return kSearchNoMemory;
    // The holder code is passed on unchanged, so the two large-guide codes must keep the values 2
    // and 4 that SetFramePosition tests for; with another value it returns an empty list.
    OwnedList found(SetFramePosition(image, info, &param, holder));
    if (!found)
        return kSearchNoMemory;
    // No film in the window is not an error: the caller gets the empty final list with
    // kSearchDone.
    if (found->count != 1)
        return kSearchDone;
    // Refining has to come first, because DetectNegPosType measures this rectangle and
    // LargeGuide2Format reads its left edge.
    SnakesMount(image, info, &found->rect[0], &edges);
    int marker;
    if (mode == kReadPositive) {
        marker = kPositiveFilm;
    } else if (mode == kReadNegative) {
        marker = kNegativeFilm;
    } else if (mode == kReadBoth) {
        DetectNegPosType(image, info, found.get());
        marker = found->negPos[0];
    } else {
        // A mode with neither reading bit gives no frame, even though film was found.
        return kSearchDone;
    }
    final->rect[0] = found->rect[0];
    final->negPos[0] = marker;
    if (holder == kHolderLargeGuide)
        final->format[0] = found->format[0];
    else
        final->format[0] = search::LargeGuide2Format(param.Scanner, found->rect[0].left);
    final->count = 1;
    return kSearchDone;
}

void Convert(const FilmPosition& final, bool turned, CAPS2_SEARCH_RESULT* result)
{
    const int count = std::clamp(final.count, 0, kMaxFrames);
    for (int i = 0; i < count; ++i) {
        const CapsRect& r = final.rect[i];
        CAPS2_FRAME_INFO& f = result->frame[i];
        f.number = uint16_t(i + 1);
        // RotateImage swaps rows and columns without mirroring, so swapping the axes is enough to
        // return to preview coordinates. A turned rectangle with left 10, right 109, top 200 and
        // bottom 399 becomes x 200, y 10, width 200, height 100.
        const int64_t left = turned ? r.top : r.left, top = turned ? r.left : r.top;
        const int64_t width = turned ? int64_t(r.bottom) - r.top + 1 : int64_t(r.right) - r.left + 1;
        const int64_t height = turned ? int64_t(r.right) - r.left + 1 : int64_t(r.bottom) - r.top + 1;
        f.frameX = f.x = uint16_t(left);
        f.frameY = f.y = uint16_t(top);
        f.frameWidth = f.width = uint16_t(width);
        f.frameHeight = f.height = uint16_t(height);
        f.edgeLeft = r.edgeLeft;
        f.edgeRight = r.edgeRight;
        f.edgeTop = r.edgeTop;
        f.edgeBottom = r.edgeBottom;
        f.filmType = uint16_t(final.format[i]);
        f.negPos = uint16_t(final.negPos[i]);
        f.baseRed = final.base[i].red;
        f.baseGreen = final.base[i].green;
        f.baseBlue = final.base[i].blue;
    }
    result->count = uint16_t(count);
}

} // namespace

int search::LargeGuide2Format(int model, int32_t left)
{
    // The bands below join without gaps from 511 to 845, and a smaller size has its left edge
    // further right: 700 gives kFormatBlowne60. A left edge outside them falls back to
    // kFormat35Full.
    if (model != kModel2760)
        return kFormat35Full;
    if (left >= 761 && left <= 845)
        return kFormatBlowne45;
    if (left >= 691 && left <= 760)
        return kFormatBlowne60;
    if (left >= 631 && left <= 690)
        return kFormatBlowne70;
    if (left >= 571 && left <= 630)
        return kFormatBlowne80;
    if (left >= 511 && left <= 570)
        return kFormatBlowne90;
    return kFormat35Full;
}

int CAPS2_SearchOnPreview(CAPS2_IMAGE_INFO* info, unsigned char* data, CAPS2_SEARCH_RESULT* result, int mode)
{
    // A pixel takes six bytes, three 16-bit channels; shorter rows would make the pixel reads run
    // into the next row.
    if (info->rowBytes < int(info->width) * 6)
        return kSearchBadRowBytes;

    // Model 6120's previews come lying: its search works on the turned preview.
    std::unique_ptr<unsigned char, BufferDisposer> turnedCopy;
    const unsigned char* image = data;
    const bool turned = param.Scanner == kModel6120;
    if (turned) {
        // This also rewrites info to the turned size, so the steps below must use image together
        // with info and not data.
        turnedCopy.reset(RotateImage(data, info));
        if (!turnedCopy)
            return kSearchNoMemory;
        image = turnedCopy.get();
    }

    OwnedList final;
    int status;
    const int holder = DetectFilmGuide(image, info, &param);
    switch (holder) {
    case kHolderNoMemory:
        return kSearchNoMemory;
    case kHolderDebug:
        status = DebugFrames(final);
        break;
    case kHolderMount35:
        status = MountFrames(image, info, final);
        break;
    case kHolderLargeGuide:
    case kHolderLargeGuide2:
        status = LargeFrame(image, info, holder, mode, final);
        break;
    case kHolderStrip35:
        status = search::SearchStrips(image, info, search::StripHolder::film35, mode, final);
        break;
    case kHolderStrip120:
        status = search::SearchStrips(image, info, search::StripHolder::film120, mode, final);
        break;
    default:
        // The other failures return with result untouched; here the count is cleared.
        result->count = 0;
        return kSearchNoHolder;
    }
    if (status != kSearchDone)
        return status;
    Convert(*final, turned, result);
    return kSearchDone;
}

} // namespace caps
