/*
 * Draws and tracks a bevel button with QuickDraw, taking its grays from the color ramp. The
 * content, menu and icon transform arrive through data tags. Tracking sets mPushed, brings
 * mTransform into line and redraws, and DrawSelf then paints the face, the graphic, the title and
 * the popup arrow in that order. The rectangles are all worked out from the local frame, and the
 * title's also from the graphic's. The wipe methods repaint the face color under one part, clipped
 * inside the button's edge.
 */
#include "platform/powerplant/LGABevelButtonImp.h"

#include "platform/powerplant/LBevelButton.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UGAColorRamp.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/IconServices.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TextEdit.h"

#include <cstring>

namespace {

// Copies a value out for GetDataTag. The size is checked before a byte is written, and memcpy is
// used so that the buffer needs no particular alignment.
template <typename T>
void Put(const T& inValue, Size inBufferSize, void* outBuffer, Size* outSize)
{
    if (inBufferSize < Size(sizeof(T)))
        Throw_(errDataSizeMismatch);
    std::memcpy(outBuffer, &inValue, sizeof(T));
    if (outSize)
        *outSize = sizeof(T);
}

// Reads a value for SetDataTag. Null or short data throws; longer data is accepted and only its
// first sizeof(T) bytes count.
template <typename T>
T Take(Size inDataSize, const void* inData)
{
    if (inDataSize < Size(sizeof(T)) || !inData)
        Throw_(errDataSizeMismatch);
    T value;
    std::memcpy(&value, inData, sizeof(T));
    return value;
}

constexpr SInt16 kTransformNormal = kTransformNone;
constexpr SInt16 kTransformPushed = kTransformSelected;

}  // namespace

LGABevelButtonImp::LGABevelButtonImp(LStream* inStream) : LGAControlImp(inStream) {}

LGABevelButtonImp::~LGABevelButtonImp()
{
    DisposeOwnedMenu();
}

void LGABevelButtonImp::DisposeOwnedMenu()
{
    // A menu set with the plain menu tag belongs to the caller and is only forgotten. Clearing
    // both fields makes a second call harmless.
    if (mOwnsMenu && mMenu)
        DisposeMenu(mMenu);
    mMenu = nullptr;
    mOwnsMenu = false;
}

void LGABevelButtonImp::Init(LControlPane* inControlPane, SInt16 inControlKind, ConstStringPtr inTitle,
                             ResIDT inTextTraitsID, SInt32 inRefCon)
{
    LGAControlImp::Init(inControlPane, inControlKind, inTitle, inTextTraitsID, inRefCon);
    SetTitle(inTitle);
    SetTitleTextTraitsID(inTextTraitsID);
    mHiliteTitle = true;
}

StringPtr LGABevelButtonImp::GetDescriptor(Str255 outDescriptor) const
{
    return GetTitle(outDescriptor);
}

void LGABevelButtonImp::SetDescriptor(ConstStringPtr inDescriptor)
{
    SetTitle(inDescriptor);
    mControlPane->Refresh();
}

void LGABevelButtonImp::SetTextTraitsID(ResIDT inTextTraitsID)
{
    LGAControlImp::SetTextTraitsID(inTextTraitsID);
    SetTitleTextTraitsID(inTextTraitsID);
    mControlPane->Refresh();
}

Boolean LGABevelButtonImp::IsSelected() const
{
    // A push button is never selected, whatever its value. Other behaviors are selected while the
    // pane's value is above 0.
    const auto* button = dynamic_cast<const LBevelButton*>(mControlPane);
    return button && button->GetBehavior() != kControlBehaviorPushbutton && mControlPane->PaneValue() > 0;
}

// Data tags --------------------------------------------------------------------------------------

void LGABevelButtonImp::SetDataTag(SInt16, FourCharCode inTag, Size inDataSize, void* inDataPtr)
{
    switch (inTag) {
    case kControlBevelButtonContentTag: {
        auto info = Take<ControlButtonContentInfo>(inDataSize, inDataPtr);
        // The structure is copied as it stands, so a handle or icon reference in it is shared with
        // the caller and has to stay valid while the button draws it.
        mContent = info;
        // DrawIconSuiteGraphic takes no arguments, so the resource ID is handed over here.
        if (info.contentType == kControlContentIconSuiteRes)
            SetIconResourceID(info.u.resID);
        break;
    }
    case kControlBevelButtonGraphicAlignTag:
        mGraphicAlignment = Take<SInt16>(inDataSize, inDataPtr);
        break;
    case kControlBevelButtonTransformTag:
        SetIconTransform(Take<SInt16>(inDataSize, inDataPtr));
        break;
    case kControlBevelButtonMenuRefTag:
    case kControlBevelButtonOwnedMenuRefTag: {
        auto menu = Take<MenuRef>(inDataSize, inDataPtr);
        // Setting the same menu again must not dispose of it, as it is about to be stored. Only
        // its ownership may change: an owned menu set again with the plain tag goes back to the
        // caller.
        if (menu != mMenu)
            DisposeOwnedMenu();
        mMenu = menu;
        mOwnsMenu = inTag == kControlBevelButtonOwnedMenuRefTag && menu;
        break;
    }
    case kControlBevelButtonMenuValueTag:
        mMenuValue = Take<SInt16>(inDataSize, inDataPtr);
        break;
    default:
        // An unknown tag leaves by the throw, so nothing has changed and no redraw is asked for.
        Throw_(errDataNotSupported);
    }
    mControlPane->Refresh();
}

void LGABevelButtonImp::GetDataTag(SInt16, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                                   Size* outDataSize) const
{
    switch (inTag) {
    case kControlBevelButtonContentTag:
        Put(mContent, inBufferSize, inBuffer, outDataSize);
        break;
    case kControlBevelButtonGraphicAlignTag:
        Put(mGraphicAlignment, inBufferSize, inBuffer, outDataSize);
        break;
    case kControlBevelButtonTransformTag:
        Put(mTransform, inBufferSize, inBuffer, outDataSize);
        break;
    // An owned menu is read through this tag as well. The button still owns it, so the caller must
    // not dispose of it.
    case kControlBevelButtonMenuRefTag:
        Put(mMenu, inBufferSize, inBuffer, outDataSize);
        break;
    case kControlBevelButtonMenuValueTag:
        Put(mMenuValue, inBufferSize, inBuffer, outDataSize);
        break;
    default:
        Throw_(errDataNotSupported);
    }
}

Boolean LGABevelButtonImp::GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const
{
    // Either pointer may be null when the caller wants only one color. The background is the same
    // ramp entry as the normal face.
    if (outForeColor)
        *outForeColor = RGBColor{0, 0, 0};
    if (outBackColor)
        *outBackColor = UGAColorRamp::GetColor(2);
    return true;
}

// Tracking ---------------------------------------------------------------------------------------

Boolean LGABevelButtonImp::TrackHotSpot(SInt16 inHotSpot, Point inPoint, SInt16 inModifiers)
{
    Boolean good = LGAControlImp::TrackHotSpot(inHotSpot, inPoint, inModifiers);
    // The menu opens only after ordinary tracking has succeeded.
    if (!good || !mMenu)
        return good;
    Rect frame;
    mControlPane->CalcPortFrameRect(frame);
    // The menu hangs from the button's lower left corner. PopUpMenuSelect wants global
    // coordinates, hence the conversion, and opens with the last chosen item at that point, or
    // item 1 before a choice.
    Point below{frame.bottom, frame.left};
    mControlPane->PortToGlobalPoint(below);
    SInt32 chosen = PopUpMenuSelect(mMenu, below.v, below.h, MenuItemIndex(mMenuValue > 0 ? mMenuValue : 1));
    // The low word of the result is the item and the high word the menu ID: 0x00800003 is item 3
    // of menu 128. Item 0 means that nothing was chosen, so the old value stays and the click
    // counts as failed.
    if (!(chosen & 0xFFFF))
        return false;
    mMenuValue = SInt16(chosen & 0xFFFF);
    return true;
}

void LGABevelButtonImp::HotSpotAction(SInt16, Boolean inCurrInside, Boolean inPrevInside)
{
    // Redraws only when the mouse crosses the button's edge, not at every step of the tracking
    // loop.
    if (inCurrInside == inPrevInside)
        return;
    mPushed = inCurrInside;
    // mPushed has to be set first, since AdjustTransform reads it. No redraw is asked for there
    // because DrawNow paints the whole button.
    AdjustTransform(inCurrInside, false);
    DrawNow();
}

void LGABevelButtonImp::DoneTracking(SInt16, Boolean)
{
    mPushed = false;
    AdjustTransform(false, false);
    DrawNow();
}

void LGABevelButtonImp::SetValue(SInt32)
{
    // The selected state shows at once.
    mControlPane->Refresh();
}

void LGABevelButtonImp::AdjustTransform(Boolean inMouseInButton, Boolean inRedraw)
{
    // A disabled or inactive button keeps the disabled transform. A selected one follows the mouse
    // argument, any other one mPushed.
    SInt16 transform = kTransformDisabled;
    if (IsEnabledAndActive()) {
        if (IsSelected())
            transform = inMouseInButton ? kTransformPushed : kTransformNormal;
        else
            transform = mPushed ? kTransformPushed : kTransformNormal;
    }
    if (transform == mTransform)
        return;
    mTransform = transform;
    // Drawing just the graphic needs the old one wiped first, or its pixels would show around the
    // new one. Callers that redraw the whole button pass false.
    if (inRedraw && mControlPane->IsVisible() && mControlPane->FocusDraw()) {
        WipeGraphic();
        DrawGraphic(GetBitDepth());
    }
}

// The transform is a stored value, so each of these four state changes has to work it out again
// before the button is redrawn.
void LGABevelButtonImp::ActivateSelf() { AdjustTransform(false, false); mControlPane->Refresh(); }
void LGABevelButtonImp::DeactivateSelf() { AdjustTransform(false, false); mControlPane->Refresh(); }
void LGABevelButtonImp::EnableSelf() { AdjustTransform(false, false); DrawNow(); }
void LGABevelButtonImp::DisableSelf() { AdjustTransform(false, false); DrawNow(); }

// Geometry ---------------------------------------------------------------------------------------

void LGABevelButtonImp::CalcLocalGraphicRect(Rect& outRect)
{
    Rect frame;
    CalcLocalFrameRect(frame);
    const SInt16 w = SInt16(frame.right - frame.left), h = SInt16(frame.bottom - frame.top);
    // The large icon needs at least 36 pixels both ways. A 40 by 40 frame gets a 32-pixel graphic
    // 4 pixels in from each side; a frame 40 wide and 30 high gets 16 pixels, at left 12 and top
    // 7.
    const SInt16 size = (w >= 36 && h >= 36) ? 32 : 16;
    SInt16 left = SInt16(frame.left + (w - size) / 2), top = SInt16(frame.top + (h - size) / 2);
    // An alignment moves the graphic along one axis, to 4 pixels from that edge; the other axis
    // stays centered.
    switch (mGraphicAlignment) {
    case kControlBevelButtonAlignLeft: left = SInt16(frame.left + 4); break;
    case kControlBevelButtonAlignRight: left = SInt16(frame.right - 4 - size); break;
    case kControlBevelButtonAlignTop: top = SInt16(frame.top + 4); break;
    case kControlBevelButtonAlignBottom: top = SInt16(frame.bottom - 4 - size); break;
    default: break;
    }
    outRect = Rect{top, left, SInt16(top + size), SInt16(left + size)};
}

void LGABevelButtonImp::CalcIconLocation(Point& outLocation)
{
    Rect r;
    CalcLocalGraphicRect(r);
    outLocation = Point{r.top, r.left};
    // The rectangle is square, so its width, 16 or 32, serves as the size.
    mSizeSelector = SInt16(r.right - r.left);
}

void LGABevelButtonImp::CalcTitleRect(Rect& outRect)
{
    CalcLocalFrameRect(outRect);
    InsetRect(&outRect, 4, 2);
    // Keeps the title clear of the popup arrow. In a frame 100 wide the title runs from 4 to 84,
    // and DrawPopupGlyph puts the arrow from 88 to 96.
    if (mMenu)
        outRect.right = SInt16(outRect.right - 12);
    if (mContent.contentType != kControlContentTextOnly) {
        // Under the graphic.
        Rect g;
        CalcLocalGraphicRect(g);
        outRect.top = g.bottom;
    }
}

// Drawing ----------------------------------------------------------------------------------------

void LGABevelButtonImp::DrawSelf()
{
    PenNormal();
    const Boolean dimmed = !IsEnabledAndActive();
    const Boolean pushed = mPushed || IsSelected();
    // Brings the transform up to date before DrawGraphic uses it.
    AdjustTransform(mPushed, false);
    // Dimming wins over the pushed look, so a selected button that is disabled gets the dimmed
    // face.
    if (dimmed)
        DrawBevelButtonDimmed();
    else if (pushed)
        DrawBevelButtonPushed();
    else
        DrawBevelButtonNormal();
    const SInt16 depth = GetBitDepth();
    // The face fills the whole frame, so the graphic, title and arrow must come after it.
    if (mContent.contentType != kControlContentTextOnly)
        DrawGraphic(depth);
    if (HasTitle())
        DrawTitle(depth);
    if (mMenu)
        DrawPopupGlyph();
}

void LGABevelButtonImp::DrawBlackAndWhiteFace(Boolean inPushed, Boolean inDimmed)
{
    Rect frame;
    CalcLocalFrameRect(frame);
    RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(inPushed ? &black : &white);
    PaintRect(&frame);
    RGBForeColor(&black);
    // With no grays to draw in, the dimmed state shows as an outline in the gray pattern.
    // PenNormal afterwards keeps that pattern out of later drawing.
    if (inDimmed) {
        Pattern gray;
        PenPat(GetQDGlobalsGray(&gray));
    }
    FrameRect(&frame);
    PenNormal();
}

void LGABevelButtonImp::DrawColorFace(const RGBColor& inFace, const RGBColor& inLight, const RGBColor& inShadow)
{
    Rect frame;
    CalcLocalFrameRect(frame);
    RGBColor edge = UGAColorRamp::GetColor(10);
    RGBForeColor(&edge);
    FrameRect(&frame);
    // The one-pixel edge is drawn first, and the face and bevel then stay inside it.
    InsetRect(&frame, 1, 1);
    RGBForeColor(&inFace);
    PaintRect(&frame);
    RGBForeColor(&inLight);
    // Lines include their end pixels while a rectangle's right and bottom lie outside it, hence
    // the -1. In a 20 by 20 frame at 0,0 the light line runs down column 1 and along row 1, up to
    // 18.
    MoveTo(frame.left, SInt16(frame.bottom - 1));
    LineTo(frame.left, frame.top);
    LineTo(SInt16(frame.right - 1), frame.top);
    RGBForeColor(&inShadow);
    // Starts and ends one pixel in, so the lower left and upper right corners keep the light
    // color.
    MoveTo(SInt16(frame.left + 1), SInt16(frame.bottom - 1));
    LineTo(SInt16(frame.right - 1), SInt16(frame.bottom - 1));
    LineTo(SInt16(frame.right - 1), SInt16(frame.top + 1));
}

void LGABevelButtonImp::DrawBevelButtonNormal()
{
    // Below 4 bits there are too few colors for the ramp's grays, so the face is drawn in black
    // and white.
    if (GetBitDepth() < 4)
        DrawBlackAndWhiteFace(false, false);
    else
        DrawBevelButtonNormalColor();
}

void LGABevelButtonImp::DrawBevelButtonPushed()
{
    if (GetBitDepth() < 4)
        DrawBlackAndWhiteFace(true, false);
    else
        DrawBevelButtonPushedColor();
}

void LGABevelButtonImp::DrawBevelButtonDimmed()
{
    if (GetBitDepth() < 4)
        DrawBlackAndWhiteFace(false, true);
    else
        DrawBevelButtonDimmedColor();
}

void LGABevelButtonImp::DrawBevelButtonNormalColor()
{
    DrawColorFace(UGAColorRamp::GetColor(2), UGAColorRamp::GetColor(0), UGAColorRamp::GetColor(7));
}

void LGABevelButtonImp::DrawBevelButtonPushedColor()
{
    // The two bevel colors change roles here: the top and left take entry 10 and the bottom and
    // right entry 5, against 0 and 7 when normal, so the button looks pressed in.
    DrawColorFace(UGAColorRamp::GetColor(7), UGAColorRamp::GetColor(10), UGAColorRamp::GetColor(5));
}

void LGABevelButtonImp::DrawBevelButtonDimmedColor()
{
    // The light color equals the face, so the top and left bevel vanish and only a faint shadow is
    // left.
    DrawColorFace(UGAColorRamp::GetColor(2), UGAColorRamp::GetColor(2), UGAColorRamp::GetColor(4));
}

void LGABevelButtonImp::DrawGraphic(SInt16)
{
    Rect r;
    CalcLocalGraphicRect(r);
    // A null reference or handle draws nothing, and so does a content type without a case here.
    switch (mContent.contentType) {
    case kControlContentIconRef:
        if (mContent.u.iconRef)
            PlotIconRef(&r, kAlignNone, mTransform, kIconServicesNormalUsageFlag, mContent.u.iconRef);
        break;
    case kControlContentIconSuiteRes:
        mSizeSelector = SInt16(r.right - r.left);
        DrawIconSuiteGraphic();
        break;
    case kControlContentIconSuiteHandle:
        if (mContent.u.iconSuite)
            PlotIconSuite(&r, kAlignNone, mTransform, mContent.u.iconSuite);
        break;
    case kControlContentPictHandle:
        if (mContent.u.picture)
            DrawPicture(mContent.u.picture, &r);
        break;
    case kControlContentPictRes:
        // The Resource Manager owns this picture and may hand the same handle to others, so it is
        // not disposed of here.
        if (PicHandle pict = GetPicture(mContent.u.resID))
            DrawPicture(pict, &r);
        break;
    default:
        break;
    }
}

// Leaves out the one-pixel edge that DrawColorFace draws around the face.
void LGABevelButtonImp::CalcFaceClipRect(Rect& outRect)
{
    CalcLocalFrameRect(outRect);
    InsetRect(&outRect, 1, 1);
}

// Narrows the port's clip and does not put it back, so the caller must save it first, as
// WipeInFace does.
void LGABevelButtonImp::ClipToFace()
{
    Rect face;
    CalcFaceClipRect(face);
    RgnHandle clip = NewRgn();
    RgnHandle faceRgn = NewRgn();
    if (clip && faceRgn) {
        GetClip(clip);
        RectRgn(faceRgn, &face);
        // Intersecting with the present clip, instead of replacing it, keeps drawing inside the
        // limits already set. If either region could not be made, the clip stays as it was.
        SectRgn(clip, faceRgn, clip);
        SetClip(clip);
    }
    if (clip)
        DisposeRgn(clip);
    if (faceRgn)
        DisposeRgn(faceRgn);
}

namespace {
void WipeInFace(LGABevelButtonImp& inImp, Rect inRect, const RGBColor& inFace)
{
    // Saved before ClipToFace changes the clip, and restored when the function returns.
    StClipRgnState keepClip;
    inImp.ClipToFace();
    // Grows the area by a pixel on each side to catch stray pixels at its border; the clip keeps
    // this off the button's edge.
    InsetRect(&inRect, -1, -1);
    StColorState keepColors;
    RGBForeColor(&inFace);
    PaintRect(&inRect);
}
}  // namespace

void LGABevelButtonImp::WipeGraphic()
{
    Rect r;
    CalcLocalGraphicRect(r);
    // Entries 7 and 2 are the face colors of the pushed and normal buttons, so a change there has
    // to be made here and in WipeTitle too.
    WipeInFace(*this, r, mPushed || IsSelected() ? UGAColorRamp::GetColor(7) : UGAColorRamp::GetColor(2));
}

void LGABevelButtonImp::WipeTitle()
{
    Rect r;
    CalcTitleRect(r);
    WipeInFace(*this, r, mPushed || IsSelected() ? UGAColorRamp::GetColor(7) : UGAColorRamp::GetColor(2));
}

void LGABevelButtonImp::DrawTitle(SInt16)
{
    Rect r;
    CalcTitleRect(r);
    const Boolean pushed = mPushed || IsSelected();
    DrawTitleText(r, !IsEnabledAndActive(), pushed && mHiliteTitle, teCenter);
}

void LGABevelButtonImp::DrawPopupGlyph()
{
    Rect frame;
    CalcLocalFrameRect(frame);
    // The arrow's box is 8 wide and 6 high, centered vertically and 4 pixels from the right. A
    // frame 60 wide and 20 high at 0,0 puts it at 48 to 56 across and 7 to 13 down.
    Rect arrow{SInt16((frame.top + frame.bottom) / 2 - 3), SInt16(frame.right - 12),
               SInt16((frame.top + frame.bottom) / 2 + 3), SInt16(frame.right - 4)};
    DrawThemePopupArrow(&arrow, kThemeArrowDown, kThemeArrow5pt,
                        IsEnabledAndActive() ? kThemeStateActive : kThemeStateInactive, nullptr, 0);
}
