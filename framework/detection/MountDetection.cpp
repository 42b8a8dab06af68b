// Slide mounts: which slots hold a mount, and whether each mount's window stands or lies.
#include "framework/detection/StripAreas.h"

#include "framework/detection/ProfileScan.h"
#include "framework/detection/RegionStats.h"
#include "framework/engine/MemoryBlocks.h"

#include <algorithm>

namespace caps {

namespace {

CapsRect Window(int64_t x, int64_t y, int64_t halfWidth, int64_t halfHeight)
{
    return {ClampToInt32(x - halfWidth), ClampToInt32(y - halfHeight), ClampToInt32(x + halfWidth),
            ClampToInt32(y + halfHeight), kUnmeasuredEdge, kUnmeasuredEdge, kUnmeasuredEdge, kUnmeasuredEdge};
}

bool TouchesBorder(const CapsRect& r) { return r.left <= 0 || r.top <= 0 || r.right <= 0 || r.bottom <= 0; }

// The brightest of the window's two parts outside the other window (30 pixels clear of it):
// light passes there only when the mount's window is this one. -1 on the image's border.
int UprightScore(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const CapsRect& a, const CapsRect& b)
{
    if (TouchesBorder(a))
        return -1;
    const int above = CalcMax(data, info, a.left, a.top, a.right, ClampToInt32(int64_t(b.top) - 30));
    const int below = CalcMax(data, info, a.left, ClampToInt32(int64_t(b.bottom) + 30), a.right, a.bottom);
    return std::max(above, below);
}

int LyingScore(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const CapsRect& a, const CapsRect& b)
{
    if (TouchesBorder(b))
        return -1;
    const int before = CalcMax(data, info, b.left, b.top, ClampToInt32(int64_t(a.left) - 30), b.bottom);
    const int after = CalcMax(data, info, ClampToInt32(int64_t(a.right) + 30), b.top, b.right, b.bottom);
    return std::max(before, after);
}

} // namespace

FilmPosition* DetectMount(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const CapsParameter* p)
{
    auto* list = reinterpret_cast<FilmPosition*>(kNewPtr(sizeof(FilmPosition)));
    if (!list)
        return nullptr;
    const int64_t lx = p->MountLengthX, ly = p->MountLengthY;
    const int slots = std::clamp(p->MountNumber, 0, kMountEntries);
    for (int i = 0; i < slots && list->count < kMaxFrames; ++i) {
        const int64_t x = p->Mount[i].left, y = p->Mount[i].top;
        // Light through the place of the mount's frame just above the upright window: no mount.
        if (x - 10 > 0 && y - ly - 10 > 0 && x + 10 > 0 && y - ly > 0) {
            const double above = CalcMean(data, info, ClampToInt32(x - 10), ClampToInt32(y - ly - 10), ClampToInt32(x + 10),
                                          ClampToInt32(y - ly));
            if (above > p->MountFAULuminance)
                continue;
        }
        const CapsRect upright = Window(x, y, lx, ly);
        const CapsRect lying = Window(x, y, ly, lx);
        const bool isUpright = UprightScore(data, info, upright, lying) > LyingScore(data, info, upright, lying);
        const int f = list->count++;
        list->rect[f] = isUpright ? upright : lying;
        list->format[f] = kFormatMount;
        list->negPos[f] = kPositiveFilm;
    }
    return list;
}

} // namespace caps
