// What the tone windows' slider and three-handle histogram control share: a track that runs 7
// pixels in from each end of the pane's frame, the value a point of it gives and the place of a
// value on it; the modal drag that follows the mouse; handles drawn as icons in one copy, dimmed
// while the pane is inactive or disabled.
#pragma once

#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LView.h"
#include "platform/ui/IconServices.h"

#include <functional>

namespace handletrack {

inline constexpr SInt32 kTrackInset = 7;
inline constexpr SInt16 kIconSize = 16;

// The x (local to the frame's left edge) of a value on a track of `count` values counted from
// `minimum`. A track with no length or no values puts every value at its left end.
SInt32 PositionOfValue(SInt32 frameWidth, SInt32 value, SInt32 minimum, SInt32 count);
// The value at x, kept within [minimum, maximum]; minimum on a track with no length or values.
SInt32 ValueAtPosition(SInt32 frameWidth, SInt32 x, SInt32 minimum, SInt32 count, SInt32 maximum);

// The pane's frame in its local coordinates and its width.
Rect LocalFrame(const LPane& pane);

// An icon rectangle on the frame: its top edge, 16 high, from left to right.
Rect IconRect(const Rect& frame, SInt32 left, SInt32 right);

// Follows the mouse from a mouse-down until the button is released: `moved` gets each point
// (local) that differs from the one before, beginning with the mouse-down point. Answers the
// last point.
Point TrackDrag(LPane& pane, Point mouseDownLocal, const std::function<void(Point local)>& moved);

struct SHandleIcon {
    IconRef icon;
    Rect rect;  // local
};

// In the super view's colours, into one offscreen copy of the frame: each icon in order (the
// last on top), top-aligned, with the transform; the pane's pending refresh is cleared.
void DrawHandles(LPane& pane, const SHandleIcon* icons, int count, IconTransformType transform);

// Draws the pane now when it can be focused (a value changed under the user's hand).
void DrawNow(LPane& pane);

// The icon registered under the id; throws the Memory Manager's last error (-108 when there is
// none) when it is missing, which aborts the window being made.
IconRef RequireIcon(SInt32 iconID);

}  // namespace handletrack

// The base of both: the icons' transform follows the pane's look.
class CHandleView : public LView, public LBroadcaster {
public:
    explicit CHandleView(LStream* inStream) : LView(inStream) {}
    IconTransformType GetTransform() const { return mTransform; }

protected:
    SInt32 FrameWidth() const;
    void DrawIcons(const handletrack::SHandleIcon* inIcons, int inCount);
    void ActivateSelf() override;
    void DeactivateSelf() override;
    void EnableSelf() override;
    void DisableSelf() override;

private:
    void ChangeLook(IconTransformType inTransform);

    IconTransformType mTransform = kTransformNone;
};
