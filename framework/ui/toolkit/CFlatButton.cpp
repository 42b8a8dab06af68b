/*
 * Paints an icon button that stays flat until the mouse is over it. The button object holds the
 * hover flag, the icons and the bevel colours; its idle call compares the mouse position with the
 * flag and draws on a change. The implementation object reads that state back through its control
 * pane and paints the face, then the graphic, title and popup glyph over it. Ending a click clears
 * the flag, and the next idle call sets it again if the mouse is still inside.
 */
#include "framework/ui/toolkit/CFlatButton.h"

#include "framework/twain/CCapMgr.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/StOffscreen.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UGraphicUtils.h"
#include "platform/twain/TWAIN.h"

#include <cstring>

namespace {

constexpr UInt16 kShadeWeight = 0x6666;  // 40 % of the paint over the background
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kShadeGrey{0x8888, 0x8888, 0x8888};
constexpr SInt16 kLargeIcons = 1;

// Gives null for id 0 or when there is no icon registry, so the result has to be tested before
// plotting.
IconRef IconOf(SInt16 inID)
{
    CIconDB* registry = CIconDB::GetIconDB();
    return registry && inID != 0 ? registry->GetIcon(inID) : nullptr;
}

}  // namespace

// The button.

CFlatButton::CFlatButton(LStream* inStream, ClassIDT inImpID) : LBevelButton(inStream, inImpID)
{
    // The icon size sits between the last two icon ids, so the reads must keep this order. Icons
    // are looked up once, here; SetIcon later replaces only the normal one.
    SInt16 iconID = 0, hoverID = 0, altHoverID = 0;
    *inStream >> mOptions >> iconID >> hoverID >> mIconSize >> altHoverID;
    mIcon = IconOf(iconID);
    mHoverIcon = IconOf(hoverID);
    mAltHoverIcon = IconOf(altHoverID);
}

// Idle calls must end before the object goes, or the repeater queue would still hold a destroyed
// button.
CFlatButton::~CFlatButton() { StopRepeating(); }

void CFlatButton::FinishCreateSelf()
{
    LBevelButton::FinishCreateSelf();
    StartRepeating();
}

// Draws only when the hover state changes: moving in draws once, and further calls with the mouse
// inside match no branch.
void CFlatButton::SpendTime(const EventRecord& inMacEvent)
{
    StColorState colorState;
    WindowRef under = nullptr;
    // The frame test alone would also pass where another window covers the button, so the window
    // under the mouse is checked too.
    FindWindow(inMacEvent.where, &under);
    Point portPoint = inMacEvent.where;
    GlobalToPortPoint(portPoint);
    Rect frame{};
    CalcPortFrameRect(frame);
    const bool inside = PtInRect(portPoint, &frame);
    if (!(IsEnabled() && IsActive()))
        return;  // the hover look waits until the button is enabled or clicked
    if (under != GetMacWindow()) {
        if (mHovered) {
            mHovered = false;
            Draw(nullptr);
        }
    } else if (inside && !mHovered) {
        mHovered = true;
        Draw(nullptr);
    } else if (mHovered && !inside) {
        mHovered = false;
        Draw(nullptr);
    }
}

// The implementation.

CFlatButtonImp::CFlatButtonImp(LStream* inStream) : LGABevelButtonImp(inStream) {}

CFlatButtonImp::~CFlatButtonImp() = default;

// Null when the pane is another kind of control; callers then leave out the bevel and icon but
// still paint the face.
CFlatButton* CFlatButtonImp::Button() const { return dynamic_cast<CFlatButton*>(mControlPane); }

bool CFlatButtonImp::UseColorFaces() const
{
    return QDIsPortBuffered(GetQDGlobalsThePort()) || GetBitDepth() >= 4;
}

void CFlatButtonImp::DoneTracking(SInt16 inHotSpot, Boolean inGoodTrack)
{
    LGABevelButtonImp::DoneTracking(inHotSpot, inGoodTrack);
    if (CFlatButton* button = Button())
        button->SetHovered(false);
    mControlPane->Refresh();
}

void CFlatButtonImp::DrawSelf()
{
    PenNormal();
    if (!IsEnabledAndActive())
        DrawBevelButtonDimmed();
    else if (mPushed)
        DrawBevelButtonPushed();
    else
        DrawBevelButtonNormal();
    const SInt16 depth = QDIsPortBuffered(GetQDGlobalsThePort()) ? 32 : GetBitDepth();
    if (mContent.contentType != kControlContentTextOnly)
        DrawGraphic(depth);
    if (HasTitle())
        DrawTitle(depth);
    if (mMenu)
        DrawPopupGlyph();
}

void CFlatButtonImp::DrawBevelButtonNormal()
{
    if (UseColorFaces())
        DrawBevelButtonNormalColor();
    else
        DrawBlackAndWhiteFace(false, false);
}

void CFlatButtonImp::DrawBevelButtonPushed()
{
    if (UseColorFaces())
        DrawBevelButtonPushedColor();
    else
        DrawBlackAndWhiteFace(true, false);
}

void CFlatButtonImp::DrawBevelButtonDimmed()
{
    if (UseColorFaces())
        DrawBevelButtonDimmedColor();
    else
        DrawBlackAndWhiteFace(mPushed, true);
}

// The lines leave the top-right and bottom-left pixels to the corner colour. For a frame from (0,
// 0) to (20, 20), the first runs from (0, 18) to (0, 0) to (18, 0), the second from (1, 19) to
// (19, 19) to (19, 1), and the corners are (19, 0) and (0, 19). This relies on the one-pixel pen
// that DrawSelf sets.
void CFlatButtonImp::DrawEdges(const Rect& inFrame, const RGBColor& inTopLeft, const RGBColor& inBottomRight,
                               const RGBColor& inCorners)
{
    RGBForeColor(&inTopLeft);
    MoveTo(inFrame.left, SInt16(inFrame.bottom - 2));
    LineTo(inFrame.left, inFrame.top);
    LineTo(SInt16(inFrame.right - 2), inFrame.top);
    RGBForeColor(&inBottomRight);
    MoveTo(SInt16(inFrame.left + 1), SInt16(inFrame.bottom - 1));
    LineTo(SInt16(inFrame.right - 1), SInt16(inFrame.bottom - 1));
    LineTo(SInt16(inFrame.right - 1), SInt16(inFrame.top + 1));
    SetCPixel(SInt16(inFrame.right - 1), inFrame.top, &inCorners);
    SetCPixel(inFrame.left, SInt16(inFrame.bottom - 1), &inCorners);
}

void CFlatButtonImp::DrawBevelButtonNormalColor()
{
    Rect frame{};
    CalcLocalFrameRect(frame);
    CFlatButton* button = Button();
    if (button && button->IsHovered()) {
        DrawEdges(frame, button->mLightColor, button->mShadowColor, button->mCornerColor);
        // Keeps the erase off the bevel just drawn. Without hover the whole frame is erased, which
        // also removes an earlier bevel.
        InsetRect(&frame, 1, 1);
    }
    UUI::EraseWithSuperColors(mControlPane, frame);
}

void CFlatButtonImp::DrawBevelButtonPushedColor()
{
    Rect frame{};
    CalcLocalFrameRect(frame);
    // The darker colour goes to the top and left, so the face looks sunken. Only the area inside
    // these edges is built offscreen.
    if (CFlatButton* button = Button())
        DrawEdges(frame, button->mPushedShadowColor, button->mPushedLightColor, button->mPushedCornerColor);
    InsetRect(&frame, 1, 1);
    StOffscreen offscreen(frame, 32);
    UUI::EraseWithSuperColors(mControlPane, frame);
    UGraphicUtils::BlendGraphic(frame, kShadeWeight, kBlack);
}

void CFlatButtonImp::DrawBevelButtonDimmedColor()
{
    Rect frame{};
    CalcLocalFrameRect(frame);
    if (!mPushed) {
        UUI::EraseWithSuperColors(mControlPane, frame);
        return;
    }
    StOffscreen offscreen(frame, 32);
    UUI::EraseWithSuperColors(mControlPane, frame);
    UGraphicUtils::BlendGraphic(frame, kShadeWeight, kShadeGrey);
}

// Content.

void CFlatButtonImp::SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr)
{
    // Only icon content is handled here; the rest goes to the class library. Data that holds the
    // type but not the whole structure switches the content to an icon and keeps the current icon.
    if (inTag == kControlBevelButtonContentTag && inDataPtr && inDataSize >= Size(sizeof(ControlContentType))) {
        ControlButtonContentInfo content{};
        std::memcpy(&content, inDataPtr, size_t(std::min<Size>(inDataSize, sizeof content)));
        if (content.contentType == kControlContentIconRef) {
            mContent.contentType = kControlContentIconRef;
            if (inDataSize >= Size(sizeof content)) {
                mContent.u.iconRef = content.u.iconRef;
                if (CFlatButton* button = Button())
                    button->SetIcon(content.u.iconRef);
            }
            mControlPane->Draw(nullptr);
            return;
        }
    }
    LGABevelButtonImp::SetDataTag(inPartCode, inTag, inDataSize, inDataPtr);
}

void CFlatButtonImp::GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                                Size* outDataSize) const
{
    if (inTag == kControlBevelButtonMenuHandleTag) {
        if (outDataSize)
            *outDataSize = 0;
        return;
    }
    if (inTag == kControlBevelButtonMenuValueTag) {
        // The value is written only if two bytes fit, but the size is reported either way, so a
        // null buffer can be used to ask for it.
        if (inBuffer && inBufferSize >= 2)
            *static_cast<SInt16*>(inBuffer) = GetCurrentMenuItem();
        if (outDataSize)
            *outDataSize = 2;
        return;
    }
    LGABevelButtonImp::GetDataTag(inPartCode, inTag, inBufferSize, inBuffer, outDataSize);
}

Boolean CFlatButtonImp::GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const
{
    if (outForeColor)
        *outForeColor = RGBColor{0, 0, 0};
    if (outBackColor)
        *outBackColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    return true;
}

void CFlatButtonImp::CalcLocalGraphicRect(Rect& outRect)
{
    if (mContent.contentType != kControlContentIconRef) {
        LGABevelButtonImp::CalcLocalGraphicRect(outRect);
        return;
    }
    CFlatButton* button = Button();
    const SInt16 size = button && button->GetIconSizeSelector() == kLargeIcons ? 32 : 16;
    Rect frame{};
    CalcLocalFrameRect(frame);
    // Centres the icon: in a frame 40 wide starting at 0, a 16-pixel icon gets left = (40 - 16) /
    // 2 = 12. An icon larger than the frame starts outside it, and DrawIconRef's clip to the face
    // cuts off the excess.
    const SInt16 left = SInt16(frame.left + (frame.right - frame.left - size) / 2);
    const SInt16 top = SInt16(frame.top + (frame.bottom - frame.top - size) / 2);
    outRect = Rect{top, left, SInt16(top + size), SInt16(left + size)};
}

void CFlatButtonImp::AdjustTransform(Boolean inMouseInButton, Boolean inRedraw)
{
    // The class library's rule picks the transform; the redraw is this button's own.
    const SInt16 before = mTransform;
    LGABevelButtonImp::AdjustTransform(inMouseInButton, false);
    if (mTransform == before)
        return;
    if (!inRedraw || !mControlPane->IsVisible() || !mControlPane->FocusDraw())
        return;
    Rect graphic{};
    CalcLocalGraphicRect(graphic);
    StDeviceLoop devices(graphic);
    SInt16 depth = 0;
    while (devices.NextDepth(depth)) {
        // The old graphic is wiped first, since the new one may not cover all of its pixels.
        WipeGraphic();
        if (mContent.contentType != kControlContentIconRef)
            LGABevelButtonImp::DrawGraphic(depth);
        CFlatButton* button = Button();
        if (button && button->GetIcon())
            DrawIconRef(depth);
    }
}

void CFlatButtonImp::DrawGraphic(SInt16 inDepth)
{
    if (mContent.contentType == kControlContentIconRef)
        DrawIconRef(inDepth);
    else
        LGABevelButtonImp::DrawGraphic(inDepth);
}

void CFlatButtonImp::DrawIconRef(SInt16)
{
    CFlatButton* button = Button();
    if (!button)
        return;
    StClipRgnState clip;
    ClipToFace();
    IconRef icon = button->GetIcon();
    // Later tests win: while hovered, the hover icon replaces the normal one, and the alternate
    // replaces either when the capability reads 0. The capability is tested last, so drawing an
    // unhovered button does not query it.
    if (button->IsHovered() && button->GetHoverIcon())
        icon = button->GetHoverIcon();
    if (button->IsHovered() && button->GetAltHoverIcon() &&
        CCapMgr::GetCapValue(CFlatButton::kFilmThumbnailViewCap, TWTY_UINT16) == 0)
        icon = button->GetAltHoverIcon();
    if (!icon)
        return;
    Rect r{};
    CalcLocalGraphicRect(r);
    PlotIconRef(&r, kAlignNone, IconTransformType(mTransform), kIconServicesNormalUsageFlag, icon);
}

// Repaints the background under a rectangle grown by one pixel on each side, and repeats the
// pushed shading for a selected button so the patch matches the face around it.
void CFlatButtonImp::WipeRect(const Rect& inRect)
{
    if (!mControlPane->IsVisible() || !mControlPane->FocusDraw())
        return;
    Rect r = inRect;
    InsetRect(&r, -1, -1);
    StColorState colorState;
    mControlPane->ApplyForeAndBackColors();
    StClipRgnState clip;
    ClipToFace();
    // Locals are destroyed in reverse order, so the offscreen ends while the clip and colours set
    // above are still in force.
    StOffscreen offscreen(r, 32);
    UUI::EraseWithSuperColors(mControlPane, r);
    if (IsSelected())
        UGraphicUtils::BlendGraphic(r, kShadeWeight, kBlack);
}

void CFlatButtonImp::WipeGraphic()
{
    Rect r{};
    CalcLocalGraphicRect(r);
    WipeRect(r);
}

void CFlatButtonImp::WipeTitle()
{
    Rect r{};
    CalcTitleRect(r);
    WipeRect(r);
}
