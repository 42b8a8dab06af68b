// Frames between the gaps of a strip, frames filled in at the format's pitch, and the order of
// a list.
#include "framework/detection/FilmPositions.h"

#include "framework/detection/ProfileScan.h"

#include <algorithm>
#include <utility>

namespace caps {

namespace {

int FrameCount(const FilmPosition& list) { return std::clamp(list.count, 0, kMaxFrames); }

// Writes a candidate at the next free slot and keeps it when the rectangle holds film; false
// once the list is full.
bool TryFrame(const unsigned char* data, const CAPS2_IMAGE_INFO* info, FilmPosition& list, Divider* divider,
              const CapsParameter* p, int reading, const CapsRect& rect, int32_t format, const PixelStat& base)
{
    const int slot = FrameCount(list);
    if (slot >= kMaxFrames)
        return false;
    list.rect[slot] = rect;
    list.format[slot] = format;
    list.base[slot] = base;
    if (DetectFilm(data, info, rect, divider, p, reading) == 0)
        list.count = slot + 1;
    return true;
}

CapsRect FrameRect(const CapsRect& area, int64_t top, int64_t bottom)
{
    CapsRect r{};
    r.left = area.left;
    r.right = area.right;
    r.top = ClampToInt32(top);
    r.bottom = ClampToInt32(bottom);
    return r;
}

} // namespace

void SortFrame(FilmPosition* list)
{
    const int n = FrameCount(*list);
    for (int pass = 0; pass + 1 < n; ++pass) {
        for (int i = 0; i + 1 < n - pass; ++i) {
            if (list->rect[i + 1].top < list->rect[i].top) {
                std::swap(list->rect[i], list->rect[i + 1]);
                std::swap(list->format[i], list->format[i + 1]);
                std::swap(list->negPos[i], list->negPos[i + 1]);
            }
        }
    }
}

FilmPosition GetFilmPositionSleeveEx(const unsigned char* data, const CAPS2_IMAGE_INFO* info, Divider* divider,
                                     CapsRect area, FilmLength length, int reading, const CapsParameter* p)
{
    FilmPosition result{};
    const int entries = std::clamp(divider->count, 0, kDividerEntries);
    for (int j = 0; j + 1 < entries; ++j) {
        const int64_t frameLength = int64_t(divider->start[j + 1]) - divider->end[j];
        if (frameLength <= length.film_min_length || frameLength >= length.film_max_length)
            continue;
        if (!TryFrame(data, info, result, divider, p, reading, FrameRect(area, divider->end[j], divider->start[j + 1]),
                      length.type, PixelStat{}))
            break;
    }
    SortFrame(&result);

    // The film base is measured in the gaps between frames, not in one before the first frame
    // or after the last (there the strip may end in leader or holder).
    int flags = 0;
    if (result.count >= 2 && entries >= 3) {
        if (area.top <= divider->start[1] && divider->end[1] <= result.rect[0].top)
            flags |= kBaseSkipFirstGap;
        if (result.rect[result.count - 1].bottom <= divider->start[entries - 2] && divider->end[entries - 2] <= area.bottom)
            flags |= kBaseSkipLastGap;
    }
    CalcFilmBase(info, data, &area, divider, flags);
    for (int i = 0; i < result.count; ++i)
        result.base[i] = divider->baseMax;
    return result;
}

void GetFilmPositionInterpolate(const unsigned char* data, const CAPS2_IMAGE_INFO* info, FilmPosition* list,
                                Divider* divider, const CapsRect* area, const CapsParameter* p, int reading,
                                FilmLength length, int /*stripIndex*/)
{
    const int64_t L = length.film_length;
    if (FrameCount(*list) == 0 || L <= 0)
        return;
    // Frames added to a list found between gaps carry the strip's film base; an estimated
    // list has none.
    auto markInterpolated = [&] {
        if (list->method != kMethodEstimated)
            list->method = kMethodInterpolated;
    };
    auto base = [&] { return list->method == kMethodInterpolated && divider ? divider->baseMax : PixelStat{}; };
    auto tryFrame = [&](int64_t top, int64_t bottom) {
        return TryFrame(data, info, *list, divider, p, reading, FrameRect(*area, top, bottom), length.type, base());
    };

    // Before the first frame, unless the space falls just short of a whole number of pitches.
    {
        const int64_t firstTop = list->rect[0].top;
        const int64_t space = firstTop - area->top;
        const double q = double(space) / double(L);
        int64_t k = int64_t(q);
        if (q - double(k) > 0.9)
            k = 0;
        if (k > 0) {
            markInterpolated();
            const int64_t g = int64_t(double(space - L * k) / (0.5 + double(k)));
            for (int64_t m = 0; m < k; ++m) {
                const int64_t bottom = firstTop - g - (L + g) * m;
                if (!tryFrame(std::max<int64_t>(bottom - L, area->top), bottom))
                    break;
            }
            SortFrame(list);
        }
    }

    // Between frames, where a whole pitch fits.
    for (int i = 0; i < FrameCount(*list) - 1; ++i) {
        const int64_t bottom = list->rect[i].bottom;
        const int64_t d = int64_t(list->rect[i + 1].top) - bottom;
        if (d <= L)
            continue;
        markInterpolated();
        const int64_t k = d / L;
        const int64_t g = (d - L * k) / (k + 1);
        for (int64_t m = 0; m < k; ++m) {
            const int64_t top = bottom + g + (L + g) * m;
            if (!tryFrame(top, top + L))
                break;
        }
        SortFrame(list);
    }

    // After the last frame, each candidate after the one before it.
    {
        const int64_t lastBottom = list->rect[FrameCount(*list) - 1].bottom;
        const int64_t space = int64_t(area->bottom) - lastBottom;
        const double q = double(space) / double(L);
        const int64_t k = int64_t(q);
        if (k >= 1) {
            markInterpolated();
            int64_t g;
            if (q - double(k) > 0.5) {
                const double shrunk = 0.95 * q;
                g = int64_t((double(space) - double(L) * shrunk) / shrunk);
            } else {
                g = (space - L * k) / k;
            }
            int64_t previousBottom = lastBottom;
            for (int64_t m = 0; m < k; ++m) {
                const int64_t top = previousBottom + g;
                const int64_t bottom = std::min<int64_t>(top + L, area->bottom);
                if (!tryFrame(top, bottom))
                    break;
                previousBottom = bottom;
            }
            SortFrame(list);
        }
    }
}

} // namespace caps
