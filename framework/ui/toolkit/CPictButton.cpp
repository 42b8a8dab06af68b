/*
 * Draws a picture as a button and tracks its look in mTransform. The constructor turns the mask
 * picture into a region, mHotSpot, which then serves both the click test and the drawing. The
 * enable, activate and tracking methods set mTransform, and DrawGraphic paints from it: the
 * picture, the title over it, then a blend for the pressed or disabled look. Without a usable mask
 * the whole frame takes clicks and the whole picture is the face.
 */
#include "framework/ui/toolkit/CPictButton.h"

#include "framework/ui/toolkit/ThemeTitle.h"

#include "platform/powerplant/LGWorld.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UGraphicUtils.h"
#include "platform/powerplant/UTextTraits.h"
#include "platform/resources/MacResources.h"
#include "platform/ui/Appearance.h"

#include <memory>

namespace {

constexpr UInt16 kShadeWeight = 0x6666;
constexpr UInt16 kFadeWeight = 0x8888;
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kFadeGrey{0xEEEE, 0xEEEE, 0xEEEE};

// A picture resource, released when the scope ends.
class StPictureResource {
public:
    explicit StPictureResource(ResIDT inID) : m_picture(GetPicture(inID)) {}
    ~StPictureResource()
    {
        if (m_picture)
            ReleaseResource(reinterpret_cast<Handle>(m_picture));
    }
    // A copy would release the same handle a second time.
    StPictureResource(const StPictureResource&) = delete;
    StPictureResource& operator=(const StPictureResource&) = delete;
    PicHandle Get() const { return m_picture; }

private:
    PicHandle m_picture;
};

}  // namespace

CPictButton::CPictButton(LStream* inStream) : LControl(inStream)
{
    SInt16 maskID = 0;
    *inStream >> mPictID >> maskID >> mTextTraitsID >> mTitle;
    BuildHotSpot(maskID);
}

CPictButton::~CPictButton()
{
    if (mHotSpot)
        DisposeRgn(mHotSpot);
}

// The black pixels of the mask picture, in the picture's own coordinates.
void CPictButton::BuildHotSpot(ResIDT inMaskID)
{
    StPictureResource mask(inMaskID);
    if (!mask.Get())
        return;
    Rect bounds{};
    QDGetPictureBounds(mask.Get(), &bounds);
    // Moved to the origin, so the region holds offsets from the picture's top left corner, to
    // which the click test and the drawing add the frame's position.
    OffsetRect(&bounds, SInt16(-bounds.left), SInt16(-bounds.top));
    if (bounds.right <= 0 || bounds.bottom <= 0)
        return;
    try {
        LGWorld bits(bounds, 1);
        if (!bits.BeginDrawing())
            return;
        // The world starts out white, so pixels the mask picture does not paint stay out of the
        // region.
        EraseRect(&bounds);
        DrawPicture(mask.Get(), &bounds);
        bits.EndDrawing();
        RgnHandle region = NewRgn();
        // On success the button owns the region until its destructor runs; on failure it is
        // disposed of here.
        if (region && BitMapToRegion(region, GetPortBitMapForCopyBits(bits.GetMacGWorld())) == noErr) {
            mHotSpot = region;
        } else if (region) {
            DisposeRgn(region);
        }
    } catch (const LException&) {
        // No memory for the mask: the frame alone takes the clicks.
    }
}

Boolean CPictButton::PointIsInFrame(SInt32 inHorizPort, SInt32 inVertPort) const
{
    if (!LControl::PointIsInFrame(inHorizPort, inVertPort))
        return false;
    if (!mHotSpot)
        return true;
    Rect frame{}, box{};
    CalcPortFrameRect(frame);
    // The test uses the region's bounding box, so holes and notches in the mask still take clicks.
    GetRegionBounds(mHotSpot, &box);
    OffsetRect(&box, frame.left, frame.top);
    const Point at{SInt16(inVertPort), SInt16(inHorizPort)};
    return PtInRect(at, &box);
}

void CPictButton::DrawSelf()
{
    // Sets the look afresh from the button's state, so a pressed look does not survive this call.
    // HotSpotAction therefore calls DrawGraphic directly.
    mTransform = IsActive() && IsEnabled() ? kTransformNone : kTransformDisabled;
    DrawGraphic();
}

void CPictButton::DrawGraphic()
{
    StPictureResource picture(mPictID);
    if (!picture.Get())
        return;
    Rect frame{}, r{};
    CalcLocalFrameRect(frame);
    QDGetPictureBounds(picture.Get(), &r);
    OffsetRect(&r, SInt16(frame.left - r.left), SInt16(frame.top - r.top));
    // Without a mask the whole picture is the face.
    RgnHandle face = NewRgn();
    if (mHotSpot) {
        // A copy is moved, because mHotSpot must stay at the origin for the next drawing and click
        // test.
        CopyRgn(mHotSpot, face);
        OffsetRgn(face, frame.left, frame.top);
    } else {
        RectRgn(face, &r);
    }
    StColorPenState savedState;
    StColorPenState::Normalize();
    // Draws the part of the picture outside the face, which is never darkened; a disabled button
    // leaves it out. Without a mask the face is the whole picture and nothing is left to draw
    // here.
    if (mTransform != kTransformDisabled) {
        StClipRgnState clip;
        clip.ClipToIntersection(r);
        clip.ClipToDifference(face);
        DrawPicture(picture.Get(), &r);
    }
    {
        // The first pass's clip ended with its scope, so this one starts from the original clip.
        // The title is drawn before the blend and so darkens or fades with the face.
        StClipRgnState clip;
        clip.ClipToIntersection(face);
        DrawPicture(picture.Get(), &r);
        DrawTitle(r);
        if (mTransform == kTransformPressed)
            UGraphicUtils::BlendGraphic(r, kShadeWeight, kBlack);
        else if (mTransform == kTransformDisabled)
            UGraphicUtils::BlendGraphic(r, kFadeWeight, kFadeGrey);
    }
    DisposeRgn(face);
}

void CPictButton::DrawTitle(const Rect& inRect)
{
    if (mTitle[0] == 0)
        return;
    StTextState textState;
    StColorState colorState;
    const SInt16 justification = UTextTraits::SetPortTextTraits(mTextTraitsID);
    const Point size = MeasureTitle(mTitle);
    // Centred, then one pixel up: in a box from 10 to 50 a title 12 high starts at 10 + 14 - 1 =
    // 23.
    const SInt16 top = SInt16(inRect.top + (inRect.bottom - inRect.top - size.v) / 2 - 1);
    DrawTitleInBox(mTitle, Rect{top, inRect.left, SInt16(top + size.v), inRect.right}, justification);
}

void CPictButton::HotSpotResult(SInt16) { BroadcastValueMessage(); }

void CPictButton::HotSpotAction(SInt16, Boolean inCurrInside, Boolean inPrevInside)
{
    // Redraws only when the pointer crosses the border of the hot spot, not on each call during
    // the press.
    if (inCurrInside == inPrevInside)
        return;
    mTransform = inCurrInside ? kTransformPressed : kTransformNone;
    if (FocusDraw())
        DrawGraphic();
}

void CPictButton::EnableSelf()
{
    // The normal look needs the button both enabled and active, so each of these four methods
    // checks the other condition first and does nothing when the button is faded for that reason
    // already.
    if (!IsActive())
        return;
    mTransform = kTransformNone;
    Refresh();
}

void CPictButton::ActivateSelf()
{
    if (!IsEnabled())
        return;
    mTransform = kTransformNone;
    Refresh();
}

void CPictButton::DisableSelf()
{
    if (!IsActive())
        return;
    mTransform = kTransformDisabled;
    Refresh();
}

void CPictButton::DeactivateSelf()
{
    if (!IsEnabled())
        return;
    mTransform = kTransformDisabled;
    Refresh();
}
