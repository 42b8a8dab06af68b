/*
 * Converts between values and pixels on a handle track, follows a mouse drag, and draws the
 * handles as icons through an offscreen. A control built on CHandleView turns drag points into
 * values with ValueAtPosition, places its icons with PositionOfValue and draws them through
 * DrawIcons. The activation and enabling hooks keep the shared transform in step with the pane's
 * state.
 */
#include "framework/ui/windows/HandleView.h"

#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/StOffscreen.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LView.h"
#include "platform/ui/MouseTracking.h"

#include <algorithm>
#include <cstdint>

namespace handletrack {

SInt32 PositionOfValue(SInt32 frameWidth, SInt32 value, SInt32 minimum, SInt32 count)
{
    const int64_t length = int64_t(frameWidth) - 2 * kTrackInset;
    if (length <= 0 || count <= 0)
        return kTrackInset;
    // Multiplying first in 64 bits avoids overflow and keeps precision. In a frame 270 wide the
    // track is 256 long, so value 128 of 256 counted from 0 lands at 128 + 7 = 135.
    return SInt32(length * (int64_t(value) - minimum) / count + kTrackInset);
}

SInt32 ValueAtPosition(SInt32 frameWidth, SInt32 x, SInt32 minimum, SInt32 count, SInt32 maximum)
{
    const int64_t length = int64_t(frameWidth) - 2 * kTrackInset;
    if (length <= 0 || count <= 0 || maximum < minimum)
        return minimum;
    // Both directions truncate, so a short track loses steps: at width 142 with 256 values, 101 is
    // placed at 57, and 57 reads back as 100. Points in the insets fall outside the range and are
    // clamped.
    const int64_t value = (int64_t(x) - kTrackInset) * count / length + minimum;
    return SInt32(std::clamp<int64_t>(value, minimum, maximum));
}

Rect LocalFrame(const LPane& pane)
{
    Rect frame{};
    pane.CalcLocalFrameRect(frame);
    return frame;
}

Rect IconRect(const Rect& frame, SInt32 left, SInt32 right)
{
    return Rect{frame.top, SInt16(left), SInt16(frame.top + kIconSize), SInt16(right)};
}

Point TrackDrag(LPane& pane, Point mouseDownLocal, const std::function<void(Point local)>& moved)
{
    // Starting from the press point means that a click without movement never calls moved; the
    // caller handles the press itself.
    Point previous = mouseDownLocal;
    auto follow = [&](Point global) {
        Point local = global;
        // Focused again at each reading, because moved may draw elsewhere and the conversion needs
        // this pane's port.
        pane.FocusDraw();
        pane.GlobalToPortPoint(local);
        pane.PortToLocalPoint(local);
        if (local.h != previous.h || local.v != previous.v) {
            moved(local);
            previous = local;
        }
    };
    // The release is one more reading of the mouse, as the button's loop would take it.
    follow(ui::TrackMouse(follow));
    return previous;
}

void DrawHandles(LPane& pane, const SHandleIcon* icons, int count, IconTransformType transform)
{
    const Rect frame = LocalFrame(pane);
    if (LView* super = pane.GetSuperView())
        super->ApplyForeAndBackColors();
    else
        pane.ApplyForeAndBackColors();
    // Reads the colour just applied, so the offscreen's background matches the surroundings of the
    // icons.
    RGBColor back{};
    GetBackColor(&back);
    {
        // The inner block ends the offscreen's life before the pending refresh is cleared.
        StOffscreen offscreen(frame, 0, nullptr, nullptr, &back);
        for (int i = 0; i < count; ++i)
            if (icons[i].icon)
                PlotIconRef(&icons[i].rect, kAlignTop, transform, kIconServicesNormalUsageFlag, icons[i].icon);
    }
    pane.DontRefresh();
}

void DrawNow(LPane& pane)
{
    if (pane.IsVisible() && pane.FocusDraw())
        pane.Draw(nullptr);
}

IconRef RequireIcon(SInt32 iconID)
{
    CIconDB* registry = CIconDB::GetIconDB();
    IconRef icon = registry ? registry->GetIcon(iconID) : nullptr;
    if (!icon) {
        // A missing icon need not leave a memory error behind, so memFullErr stands in and the
        // exception never carries noErr.
        const OSErr err = MemError();
        throw LException(err != noErr ? err : OSErr(memFullErr));
    }
    return icon;
}

}  // namespace handletrack

SInt32 CHandleView::FrameWidth() const
{
    SDimension16 size{};
    GetFrameSize(size);
    return size.width;
}

void CHandleView::DrawIcons(const handletrack::SHandleIcon* inIcons, int inCount)
{
    handletrack::DrawHandles(*this, inIcons, inCount, mTransform);
}

void CHandleView::ChangeLook(IconTransformType inTransform)
{
    mTransform = inTransform;
    Refresh();
}

void CHandleView::EnableSelf()
{
    // The normal look needs the pane both active and enabled, so this hook and ActivateSelf each
    // check the other condition.
    if (IsActive())
        ChangeLook(kTransformNone);
}

void CHandleView::ActivateSelf()
{
    if (IsEnabled())
        ChangeLook(kTransformNone);
}

void CHandleView::DisableSelf()
{
    // An inactive pane is already dimmed, so a second change and refresh are spared.
    if (IsActive())
        ChangeLook(kTransformDisabled);
}

void CHandleView::DeactivateSelf()
{
    if (IsEnabled())
        ChangeLook(kTransformDisabled);
}
