// Drawing controls: a kEventControlDraw handler on the control may draw it; otherwise the
// control draws itself with the theme, in its window's port, clipped to its bounds.
#include "platform/ui/UIInternal.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/IconServices.h"

#include <algorithm>
#include <string>

namespace ui {
namespace {

// Draws the title straight onto whatever is already in the box. Button faces use it directly
// because the theme has just painted them; titles beside a control go through LabelOnBackground,
// which clears the box first.
void Label(ControlRef c, const Rect& box, SInt16 just, ThemeDrawState state)
{
    appearance::DrawLabel(box, c->title, state, just, kThemeSystemFont);
}

// A label standing on the window's background, drawn afresh: the box cleared to the port's
// back colour first, as smooth text drawn over itself would thicken.
void LabelOnBackground(ControlRef c, const Rect& box, SInt16 just, ThemeDrawState state)
{
    // EraseRect fills with the port's back colour, which DrawControlDefault has set to the colour
    // Behind works out, so the cleared box blends into a group box or tab pane.
    EraseRect(&box);
    Label(c, box, just, state);
}

// Draws an icon or picture by content type; a type without a case here falls back to the title,
// drawn with justification 1. Bevel buttons, image wells and icon controls share it.
void DrawContent(ControlRef c, const Rect& box, ThemeDrawState state)
{
    // Dimming replaces the control's own transform rather than combining with it, so a stored
    // transform shows just while the control is not dimmed.
    IconTransformType t = appearance::IsDimmed(state) ? IconTransformType(kTransformDisabled) : IconTransformType(c->transform);
    switch (c->content.contentType) {
    case kControlContentIconRef:
        PlotIconRef(&box, kAlignAbsoluteCenter, t, 0, c->content.u.iconRef);
        break;
    case kControlContentIconSuiteRes:
        PlotIconID(&box, kAlignAbsoluteCenter, t, c->content.u.resID);
        break;
    case kControlContentIconSuiteHandle:
        PlotIconSuite(&box, kAlignAbsoluteCenter, t, c->content.u.iconSuite);
        break;
    case kControlContentPictHandle:
        // An empty picture handle leaves the box as it is.
        if (c->content.u.picture)
            DrawPicture(c->content.u.picture, &box);
        break;
    default:
        Label(c, box, 1, state);
        break;
    }
}

// Paints one control by kind. It relies on DrawControlDefault having narrowed the clip, set the
// back colour and saved the theme state, so branches may change colours and fonts without putting
// them back. A kind with no case draws nothing.
void DrawSelf(ControlRef c)
{
    // Asking for kControlNoPart makes any hilited part count as pressed. Kinds that show the press
    // part by part turn this back to active for their frame and text.
    ThemeDrawState state = DrawStateOf(c, kControlNoPart);
    Rect b = c->bounds;
    switch (c->kind.kind) {
    case kControlKindPushButton: {
        ThemeButtonDrawInfo info{state, kThemeButtonOff, kThemeAdornmentNone};
        // The default ring comes from the 'dflt' data stored under part 0: its first byte must be
        // non-zero, and a missing or empty entry means an ordinary button.
        auto dflt = c->extraData.find({0, 'dflt'});
        if (dflt != c->extraData.end() && !dflt->second.empty() && dflt->second[0])
            info.adornment = kThemeAdornmentDefault;
        DrawThemeButton(&b, kThemePushButton, &info, nullptr, nullptr, nullptr, 0);
        Rect face = b;  // the button's face stands a pixel above its shadow
        // With top 10 and bottom 30 the face is 10 to 29. The max keeps a button of no height from
        // getting a face whose bottom lies above its top.
        face.bottom = SInt16(std::max<int>(face.top, face.bottom - 1));
        // The theme button already shows the press, so the label keeps its active ink; dimmed
        // states pass through unchanged.
        Label(c, face, 1, state == kThemeStatePressed ? kThemeStateActive : state);
        break;
    }
    case kControlKindCheckBox:
    case kControlKindRadioButton: {
        bool radio = c->kind.kind == kControlKindRadioButton;
        // The control's value is used directly as the theme's button value: 0 off, 1 on, 2 mixed.
        ThemeButtonDrawInfo info{state, ThemeButtonValue(c->value), kThemeAdornmentNone};
        DrawThemeButton(&b, radio ? kThemeRadioButton : kThemeCheckBox, &info, nullptr, nullptr, nullptr, 0);
        Rect text = b;
        // The box and its gap take 18 pixels, the same figure GetBestControlRect adds. A control
        // 10 wide at left 10 gets min(28, 20) = 20, an empty text box instead of an inverted one.
        text.left = SInt16(std::min<int>(b.left + 18, b.right));
        LabelOnBackground(c, text, 0, state == kThemeStatePressed ? kThemeStateActive : state);
        break;
    }
    case kControlKindBevelButton: {
        ThemeButtonDrawInfo info{state, c->value ? kThemeButtonOn : kThemeButtonOff, kThemeAdornmentNone};
        // The low two bits of the procID pick the bevel size: 32 gives small, 33 medium, 34 large,
        // and 35 falls to medium as well.
        ThemeButtonKind kind = (c->procID & 3) == 0 ? kThemeSmallBevelButton
                               : (c->procID & 3) == 2 ? kThemeLargeBevelButton : kThemeMediumBevelButton;
        DrawThemeButton(&b, kind, &info, nullptr, nullptr, nullptr, 0);
        Rect inner = b;
        // Keeps the content and the arrow off the bevelled edge.
        InsetRect(&inner, 3, 3);
        if (c->menu) {
            // The arrow takes the last 9 pixels of the inner box and the content gives up 10,
            // leaving a pixel between them: with an inner right of 97 the arrow spans 88 to 97 and
            // the content ends at 87.
            Rect arrow{inner.top, SInt16(inner.right - 9), inner.bottom, inner.right};
            DrawThemePopupArrow(&arrow, kThemeArrowDown, kThemeArrow7pt, state, nullptr, 0);
            inner.right = SInt16(inner.right - 10);
        }
        DrawContent(c, inner, state);
        break;
    }
    case kControlKindPopupButton: {
        Rect menuBox = b;
        // The title column is the text plus a 6 pixel gap. An untitled pop-up has width 0 here and
        // its menu box fills the whole bounds.
        SInt16 titleWidth = c->title[0] ? SInt16(appearance::LabelWidth(c->title, kThemeSystemFont) + 6) : SInt16(0);
        if (titleWidth) {
            Rect tb = b;
            tb.right = SInt16(std::min<int>(b.left + titleWidth, b.right));
            LabelOnBackground(c, tb, 0, state == kThemeStatePressed ? kThemeStateActive : state);
            menuBox.left = tb.right;
        }
        ThemeButtonDrawInfo info{state, kThemeButtonOff, kThemeAdornmentNone};
        DrawThemeButton(&menuBox, kThemePopupButton, &info, nullptr, nullptr, nullptr, 0);
        // The value is a 1-based item number. Value 0, which Initialize sets for an empty or
        // absent menu, or a number past the last item leaves the box without text.
        if (c->menu && c->value >= 1 && c->value <= CountMenuItems(c->menu)) {
            Str255 item{};
            GetMenuItemText(c->menu, MenuItemIndex(c->value), item);
            // The text starts 8 pixels in and stops 22 short of the right edge, clear of the
            // button's arrows. Those 30 pixels fit within the 36 that GetBestControlRect adds. The
            // max turns a box too narrow for this into an empty one.
            Rect ib{menuBox.top, SInt16(menuBox.left + 8), SInt16(std::max<int>(menuBox.top, menuBox.bottom - 1)),
                    SInt16(std::max<int>(menuBox.left + 8, menuBox.right - 22))};
            appearance::DrawLabel(ib, item, state == kThemeStatePressed ? kThemeStateActive : state, 0, kThemeSystemFont);
        }
        break;
    }
    case kControlKindTabs: {
        Rect pane = b;
        // The same 19 or 20 as in TabBounds and TabContentRect; all three must change together, or
        // the tabs part from the pane and clicks miss them.
        SInt16 height = c->procID == kControlTabSmallProc ? 19 : 20;
        pane.top = SInt16(b.top + height);
        DrawThemeTabPane(&pane, state == kThemeStatePressed ? kThemeStateActive : state);
        for (size_t i = 0; i < c->tabs.size(); ++i) {
            Rect t = TabBounds(c, i);
            // Tab indexes start at 0 and values at 1, so value 2 brings tabs[1] to the front.
            bool front = SInt32(i + 1) == c->value;
            // A tab is dim when the whole control is dimmed or when that one tab is disabled.
            bool dim = appearance::IsDimmed(state) || !c->tabs[i].enabled;
            // The inactive styles serve a control in an inactive state; a disabled tab in an
            // otherwise active control gets the unavailable style. The pressed style applies to a
            // tab behind the front one, and just to the tab whose part is hilited.
            ThemeTabStyle style = front ? (dim ? (state == kThemeStateInactive ? kThemeTabFrontInactive : kThemeTabFrontUnavailable) : kThemeTabFront)
                                        : (dim ? (state == kThemeStateInactive ? kThemeTabNonFrontInactive : kThemeTabNonFrontUnavailable)
                                               : (c->hilite == ControlPartCode(i + 1) ? kThemeTabNonFrontPressed : kThemeTabNonFront));
            DrawThemeTab(&t, style, kThemeTabNorth, nullptr, 0);
            ThemeDrawState ts = dim ? kThemeStateInactive : kThemeStateActive;
            appearance::DrawLabel(t, c->tabs[i].name.data(), ts, 1, kThemeSmallSystemFont);
        }
        break;
    }
    case kControlKindEditText: {
        RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        // The field is white whatever it stands on, so this replaces the back colour set by
        // DrawControlDefault for the rest of this drawing, the text update included.
        RGBBackColor(&white);
        EraseRect(&b);
        DrawThemeEditTextFrame(&b, state == kThemeStatePressed ? kThemeStateActive : state);
        RGBColor ink = appearance::PaletteFor(state == kThemeStatePressed ? kThemeStateActive : state).text;
        RGBForeColor(&ink);
        if (c->te && c->password) {
            // A password shows one bullet per character, with the real selection and caret.
            TEHandle shown = TENew(&(**c->te).destRect, &(**c->te).viewRect);
            // If the temporary record can't be made, the field stays without text; there is no
            // falling back to the real characters.
            if (shown) {
                (**shown).txFont = (**c->te).txFont;
                (**shown).txSize = (**c->te).txSize;
                (**shown).txFace = (**c->te).txFace;
                // The string has the length of the real text, so selStart and selEnd fit it
                // unchanged. The bullets go into the temporary record, and the password in c->te
                // is not altered.
                std::string bullets(size_t((**c->te).teLength), char(0xA5));
                TESetText(bullets.data(), SInt32(bullets.size()), shown);
                TESetSelect((**c->te).selStart, (**c->te).selEnd, shown);
                // The caret and the selection show in an active record, so the copy follows the
                // real one's state.
                if ((**c->te).active)
                    TEActivate(shown);
                TEUpdate(&b, shown);
                TEDispose(shown);
            }
        } else if (c->te) {
            TEUpdate(&b, c->te);
        }
        // The ring depends on the window's focus field alone, which is why ClearKeyboardFocus
        // empties that field before it redraws the old control.
        if (c->window && c->window->focus == c) {
            Rect f = b;
            DrawThemeFocusRect(&f, true);
        }
        break;
    }
    case kControlKindStaticText: {
        std::vector<UInt8> text(c->title, c->title + c->title[0] + 1);
        // An entry under 'text', even an empty one, takes precedence over the title.
        auto it = c->extraData.find({0, 'text'});
        if (it != c->extraData.end()) {
            // Longer texts go through TextEdit's box so they wrap.
            ThemeDrawingState saved = nullptr;
            // The font and colour changes below are undone by SetThemeDrawingState, whose true
            // argument also releases the saved state.
            GetThemeDrawingState(&saved);
            RGBColor fg = appearance::PaletteFor(state).text;
            RGBForeColor(&fg);
            TextFont(systemFont);
            // Each style field counts only when its flag is set; otherwise the text is 12 point,
            // plain and with the default justification.
            TextSize(c->fontStyle.flags & kControlUseSizeMask ? c->fontStyle.size : 12);
            TextFace(c->fontStyle.flags & kControlUseFaceMask ? c->fontStyle.style : 0);
            SInt16 just = (c->fontStyle.flags & kControlUseJustMask) ? c->fontStyle.just : SInt16(teFlushDefault);
            TETextBox(it->second.data(), SInt32(it->second.size()), &b, just);
            SetThemeDrawingState(saved, true);
        } else {
            LabelOnBackground(c, b, 0, state);
        }
        break;
    }
    case kControlKindProgressBar: {
        ThemeTrackDrawInfo d{};
        d.kind = c->indeterminate ? kThemeIndeterminateBar : kThemeProgressBar;
        d.bounds = b;
        d.min = c->minimum;
        d.max = c->maximum;
        d.value = c->value;
        d.attributes = kThemeTrackHorizontal;
        // Inactive is tested before IsDimmed so that a background window's bar gets the inactive
        // look, not the disabled one.
        d.enableState = state == kThemeStateInactive ? kThemeTrackInactive
                        : appearance::IsDimmed(state) ? kThemeTrackDisabled : kThemeTrackActive;
        DrawThemeTrack(&d, nullptr, nullptr, 0);
        break;
    }
    case kControlKindScrollBar:
    case kControlKindSlider: {
        ThemeTrackDrawInfo d{};
        d.kind = c->kind.kind == kControlKindSlider ? kThemeSlider : kThemeScrollBar;
        d.bounds = b;
        d.min = c->minimum;
        d.max = c->maximum;
        d.value = c->value;
        // Wider than tall means horizontal, and a square track is vertical. TestControl makes the
        // same comparison, so parts are hit along the axis that is drawn.
        d.attributes = kThemeTrackShowThumb | ((b.right - b.left) > (b.bottom - b.top) ? kThemeTrackHorizontal : 0);
        d.enableState = state == kThemeStateInactive ? kThemeTrackInactive
                        : appearance::IsDimmed(state) ? kThemeTrackDisabled : kThemeTrackActive;
        // A scroll bar with an empty range shows that there is nothing to scroll, but an inactive
        // or disabled one keeps that look.
        if (c->maximum <= c->minimum && d.kind == kThemeScrollBar && d.enableState == kThemeTrackActive)
            d.enableState = kThemeTrackNothingToScroll;
        // Shows which part is held down. The left and right names stand for the up and down parts
        // in vertical tracks as well; any other hilite gives 0.
        UInt8 pressed = c->hilite == kControlUpButtonPart     ? kThemeLeftOutsideArrowPressed
                        : c->hilite == kControlDownButtonPart ? kThemeRightOutsideArrowPressed
                        : c->hilite == kControlPageUpPart     ? kThemeLeftTrackPressed
                        : c->hilite == kControlPageDownPart   ? kThemeRightTrackPressed
                        : c->hilite == kControlIndicatorPart  ? kThemeThumbPressed : 0;
        // trackInfo is a union, so the press state must go into the member that belongs to the
        // track's kind.
        if (d.kind == kThemeSlider)
            d.trackInfo.slider.pressState = pressed;
        else
            d.trackInfo.scrollbar.pressState = pressed;
        DrawThemeTrack(&d, nullptr, nullptr, 0);
        break;
    }
    case kControlKindLittleArrows: {
        ThemeDrawState s = state;
        // A press has to name its arrow: the up part shows the upper one pressed, and any other
        // hilited part the lower.
        if (state == kThemeStatePressed)
            s = c->hilite == kControlUpButtonPart ? kThemeStatePressedUp : kThemeStatePressedDown;
        DrawThemeLittleArrows(&b, s);
        break;
    }
    case kControlKindGroupBox:
    case kControlKindCheckGroupBox:
    case 'pgrp': {
        // The title (or check box) stands above the box at its left, the box below it.
        Rect frame = b;
        // A plain group box gives up room when it has a title; the check box and pop-up kinds do
        // so even with an empty one.
        bool titled = c->title[0] != 0 || c->kind.kind != kControlKindGroupBox;
        ThemeDrawState shown = state == kThemeStatePressed ? kThemeStateActive : state;
        constexpr SInt16 kTitleHeight = 17;
        // The frame starts 17 pixels down, or at the bottom edge if the control is shorter than
        // that.
        if (titled)
            frame.top = SInt16(std::min<int>(b.top + kTitleHeight, b.bottom));
        // In kKinds the group procIDs 160 to 162 lie below this limit and 164 to 166 above it.
        // Behind uses the same limit to decide whether the box has a fill of its own.
        if (c->procID >= 164)
            DrawThemeSecondaryGroup(&frame, shown);
        else
            DrawThemePrimaryGroup(&frame, shown);
        if (titled) {
            // The title band ends 2 pixels above the frame: with a top of 100 the band is 100 to
            // 115 and the frame starts at 117.
            Rect tb{b.top, SInt16(b.left + 1), SInt16(std::min<int>(b.top + kTitleHeight - 2, b.bottom)), b.right};
            if (c->kind.kind == kControlKindCheckGroupBox) {
                ThemeButtonDrawInfo info{state, ThemeButtonValue(c->value), kThemeAdornmentNone};
                // The check box is 16 wide and the text starts 17 in; both stop at the right edge
                // in a narrow control.
                Rect box{tb.top, tb.left, tb.bottom, SInt16(std::min<int>(tb.left + 16, tb.right))};
                DrawThemeButton(&box, kThemeSmallCheckBox, &info, nullptr, nullptr, nullptr, 0);
                tb.left = SInt16(std::min<int>(tb.left + 17, tb.right));
            }
            // A title wider than the box ends in an ellipsis.
            Str255 title{};
            // TruncString shortens its string in place, so it works on a copy and the control
            // keeps its full title. The count is the length byte plus the characters.
            std::copy(c->title, c->title + c->title[0] + 1, title);
            {
                ThemeDrawingState saved = nullptr;
                GetThemeDrawingState(&saved);
                // TruncString measures in the port's current font, so font and size must be set
                // before it is called.
                TextFont(systemFont);
                TextSize(11);
                TruncString(SInt16(tb.right - tb.left), title, truncEnd);
                SetThemeDrawingState(saved, true);
            }
            // Cleared for the reason given at LabelOnBackground. That helper can't be used here,
            // as it draws the control's full title in the larger system font.
            EraseRect(&tb);
            appearance::DrawLabel(tb, title, shown, 0, kThemeSmallSystemFont);
        }
        break;
    }
    case kControlKindSeparator:
        DrawThemeSeparator(&b, state);
        break;
    case kControlKindImageWell: {
        DrawThemeGenericWell(&b, state, true);
        Rect inner = b;
        InsetRect(&inner, 4, 4);
        // Without this test DrawContent would fall to its default branch and put the title inside
        // a well that holds no image.
        if (c->content.contentType != kControlContentTextOnly)
            DrawContent(c, inner, state);
        break;
    }
    case kControlKindIcon:
        DrawContent(c, b, state);
        break;
    case kControlKindPlacard:
    case 'whed':
        DrawThemePlacard(&b, state);
        break;
    case 'dtri': {
        ThemeButtonDrawInfo info{state, c->value ? kThemeDisclosureDown : kThemeDisclosureRight, kThemeAdornmentNone};
        DrawThemeButton(&b, kThemeDisclosureButton, &info, nullptr, nullptr, nullptr, 0);
        break;
    }
    case 'parr': {
        // The procIDs run from 192 to 199: the offset modulo 4 gives the direction, and 196
        // upwards the smaller arrow. For 197 the offset is 5, 5 % 4 = 1, so a small arrow to the
        // left.
        ThemeArrowOrientation o = ThemeArrowOrientation((c->procID - 192) % 4 == 0 ? kThemeArrowRight
                                  : (c->procID - 192) % 4 == 1 ? kThemeArrowLeft
                                  : (c->procID - 192) % 4 == 2 ? kThemeArrowUp : kThemeArrowDown);
        DrawThemePopupArrow(&b, o, c->procID >= 196 ? kThemeArrow5pt : kThemeArrow9pt, state, nullptr, 0);
        break;
    }
    case 'lbox':
        DrawThemeListBoxFrame(&b, state);
        break;
    case kControlKindUserPane:
        // A user pane without a draw procedure draws nothing itself; its children are still drawn
        // by DrawTree.
        if (c->drawProc)
            c->drawProc(c, kControlNoPart);
        break;
    default:
        break;
    }
}

// Shared edges count as inside. An inner rectangle with no width or no height is refused, so an
// empty control has no container.
bool Contains(const Rect& outer, const Rect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.right > inner.left && inner.bottom > inner.top;
}

// Lists a control before its children and the children in their stored order, leaving out hidden
// branches. It must match the order of DrawTree, because ContainerOf takes position in this list
// as what was painted earlier.
void InDrawingOrder(ControlRef c, std::vector<ControlRef>& out)
{
    if (!c->visible)
        return;
    out.push_back(c);
    for (ControlRef k : c->children)
        if (IsControl(k))
            InDrawingOrder(k, out);
}

// The kinds whose interior can change the colour behind the controls standing on them.
bool IsContainer(ControlRef c)
{
    OSType k = c->kind.kind;
    return k == kControlKindGroupBox || k == kControlKindCheckGroupBox || k == 'pgrp' || k == kControlKindTabs;
}

// The group box or tab pane a control stands in: the last one drawn before it whose inside holds
// it (embedded in it or only placed on it), or null.
ControlRef ContainerOf(ControlRef c, const std::vector<ControlRef>& order)
{
    ControlRef found = nullptr;
    for (ControlRef k : order) {
        // What comes after the control is painted over it or beside it, not behind it, so the
        // search ends here.
        if (k == c)
            break;
        if (!IsContainer(k))
            continue;
        // A tab pane counts only inside its content area, so something placed over the row of tabs
        // is not taken to be on the pane.
        Rect inside = k->kind.kind == kControlKindTabs ? TabContentRect(k) : k->bounds;
        // Later matches replace earlier ones. With a box from 0 to 200 and another from 20 to 180
        // inside it, a button within both ends up with the inner one.
        if (Contains(inside, c->bounds))
            found = k;
    }
    return found;
}

// What shows behind a control: the fill of the group box or tab pane it stands in, over what
// shows behind that, or the port's back colour.
RGBColor Behind(ControlRef c, const std::vector<ControlRef>& order, int depth = 0)
{
    RGBColor back{};
    GetBackColor(&back);
    // A container comes before its content in the list, so each step moves towards the front of
    // it. The depth limit bounds the recursion; at 8 the port's back colour is the answer.
    ControlRef container = depth < 8 ? ContainerOf(c, order) : nullptr;
    if (!container)
        return back;
    // The colour underneath is needed first, since the pane and group fills are worked out from
    // it.
    RGBColor under = Behind(container, order, depth + 1);
    ThemeDrawState state = DrawStateOf(container, kControlNoPart);
    if (container->kind.kind == kControlKindTabs)
        return appearance::TabPaneFill(under, state);
    // Secondary groups add no fill, so what lies under them shows through.
    return container->procID >= 164 ? under : appearance::GroupFill(under, state);
}

// Control bounds are in port coordinates with the origin at (0, 0), but whoever drew last may
// have left the port focused on a view of theirs (its origin moved, its clip), and a draw handler
// may focus again: every control is drawn from the same port state. The state is given back after.
class StControlPortState {
public:
    // The clip kept as it was on the window (the same pixels), or the whole port.
    enum class Clip { kept, wholePort };

    // The port must already be the current one, because GetClip reads the current port. Both users
    // of this class create a PortSetter just before.
    StControlPortState(CGrafPtr port, Clip clip) : mPort(port)
    {
        Rect bounds{};
        GetPortBounds(port, &bounds);
        // The top left corner of the port's bounds is its origin. A view scrolled down by 40 has
        // bounds.top 40, and that is what the destructor sets again.
        mOrigin = Point{bounds.top, bounds.left};
        GetClip(mSavedClip);
        if (clip == Clip::kept) {
            CopyRgn(mSavedClip, mDrawClip);
            // The saved region is in the coordinates of the old origin. Moving it by the negative
            // origin keeps it on the same pixels: with an origin of 40 down, rows 50 to 90 become
            // 10 to 50.
            OffsetRgn(mDrawClip, SInt16(-bounds.left), SInt16(-bounds.top));
        } else {
            OffsetRect(&bounds, SInt16(-bounds.left), SInt16(-bounds.top));
            RectRgn(mDrawClip, &bounds);
        }
    }
    // The saved clip is in the coordinates of the saved origin, so the two are put back together,
    // and on the right port even if a draw handler left another one current.
    ~StControlPortState()
    {
        SetPort(mPort);
        SetOrigin(mOrigin.h, mOrigin.v);
        SetClip(mSavedClip);
        DisposeRgn(mSavedClip);
        DisposeRgn(mDrawClip);
    }
    // The object owns two regions; a copy would dispose of them a second time.
    StControlPortState(const StControlPortState&) = delete;
    StControlPortState& operator=(const StControlPortState&) = delete;

    // Before each control: the port, its origin at (0, 0), the clip.
    void Focus() const
    {
        SetPort(mPort);
        SetOrigin(0, 0);
        // SetOrigin does not move the clip region along, so the clip made for origin (0, 0) has to
        // be set with it.
        SetClip(mDrawClip);
    }

private:
    CGrafPtr mPort;
    Point mOrigin{};
    // Both regions are made before the constructor's body fills them: this one in the coordinates
    // of the old origin, mDrawClip in those of origin (0, 0).
    RgnHandle mSavedClip = NewRgn();
    RgnHandle mDrawClip = NewRgn();
};

// Draws a control and then its children over it. Each control gets a draw event first;
// DrawControlDefault is called directly when that event could not be made or nobody handled it.
void DrawTree(ControlRef c, const StControlPortState& port)
{
    if (!c->visible)
        return;
    // The root just holds the window's controls: it gets no draw event and no drawing, and the
    // walk goes straight to its children.
    bool isRoot = c->window && c->window->root == c;
    if (!isRoot) {
        // Done again for each control, since the handler of the one before may have changed port,
        // origin or clip.
        port.Focus();
        // The default drawing is the control's bottom handler (InstallBasicControlHandler):
        // handlers above it draw instead, or around it through CallNextEventHandler.
        EventRef e = nullptr;
        // Starting as not handled means a failed CreateEvent still leads to the default drawing
        // below.
        OSStatus handled = eventNotHandledErr;
        if (CreateEvent(nullptr, kEventClassControl, kEventControlDraw, GetCurrentEventTime(), 0, &e) == noErr) {
            SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof c, &c);
            const ControlPartCode whole = kControlEntireControl;
            SetEventParameter(e, kEventParamControlPart, typeControlPartCode, sizeof whole, &whole);
            CGrafPtr port = GetWindowPort(c->window);
            SetEventParameter(e, kEventParamGrafPort, typeGrafPtr, sizeof port, &port);
            handled = SendEventToEventTarget(e, c->target);
            ReleaseEvent(e);
        }
        // A draw handler may have disposed of the control. IsControl compares the pointer without
        // following it; after a false answer neither c nor its children may be touched.
        if (!IsControl(c))
            return;
        if (handled != noErr)
            DrawControlDefault(c);
    }
    // A copy, because a handler may add, remove or dispose of controls while the loop runs. The
    // check inside skips those that are gone.
    auto kids = c->children;
    for (ControlRef k : kids)
        if (IsControl(k))
            DrawTree(k, port);
}

}  // namespace

// The drawing behind both the basic handler and DrawTree's fallback. It expects the port to be set
// with its origin at (0, 0), and returns with clip and theme state as they were.
void DrawControlDefault(ControlRef c)
{
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle narrow = NewRgn();
    RectRgn(narrow, &c->bounds);
    // Intersecting with the present clip, rather than replacing it, keeps any narrower limit the
    // caller set.
    SectRgn(narrow, saved, narrow);
    SetClip(narrow);
    DisposeRgn(narrow);
    // A control leaves the port's pen, colours and text as it found them, and draws over the
    // colour behind it.
    ThemeDrawingState state = nullptr;
    GetThemeDrawingState(&state);
    // The back colour is changed after the theme state was saved, so it is restored with it. The
    // order list is built afresh on each call and so follows the current bounds and visibility.
    // Without a root the port's back colour stays.
    if (c->window && c->window->root) {
        std::vector<ControlRef> order;
        InDrawingOrder(c->window->root, order);
        RGBColor behind = Behind(c, order);
        RGBBackColor(&behind);
    }
    DrawSelf(c);
    SetThemeDrawingState(state, true);
    SetClip(saved);
    DisposeRgn(saved);
}

void DrawWindowControls(WindowRef w)
{
    if (!w->root)
        return;
    // The setter comes first because StControlPortState reads the current port. Being destroyed in
    // reverse order, the origin and clip go back before the port does.
    PortSetter setter(GetWindowPort(w));
    // The whole window, as on its activation or an update: no view's clip applies.
    StControlPortState port(GetWindowPort(w), StControlPortState::Clip::wholePort);
    DrawTree(w->root, port);
}

}  // namespace ui

using namespace ui;

void DrawControls(WindowRef w)
{
    if (IsWindow(w))
        DrawWindowControls(w);
}

void Draw1Control(ControlRef c)
{
    // DrawTree looks at each control's own visible flag, so hidden ancestors have to be ruled out
    // here.
    if (!IsControl(c) || !c->window || !IsControlVisible(c))
        return;
    PortSetter setter(GetWindowPort(c->window));
    // A single control is redrawn at any time, for example on a change of value, so the clip in
    // force at the call is respected.
    StControlPortState port(GetWindowPort(c->window), StControlPortState::Clip::kept);
    DrawTree(c, port);
}

void DrawOneControl(ControlRef c) { Draw1Control(c); }

// The region is not used: all visible controls of the window are redrawn.
void UpdateControls(WindowRef w, RgnHandle)
{
    DrawControls(w);
}

// Works out a fitting size from the title, menu or font. The top left corner stays put, and kinds
// without a case report their present bounds. The baseline offset is negative, counted up from the
// bottom, or 0 where none is set.
OSErr GetBestControlRect(ControlRef c, Rect* outRect, SInt16* outBaseLineOffset)
{
    if (!IsControl(c))
        return errUnknownControl;
    if (!outRect)
        return paramErr;
    Rect r = c->bounds;
    SInt16 base = 0;
    SInt16 text = appearance::LabelWidth(c->title, kThemeSystemFont);
    switch (c->kind.kind) {
    case kControlKindPushButton:
        // The title gets 28 pixels of margin, with 69 as the least width: a 30 pixel title gives
        // 69, a 60 pixel one 88.
        r.right = SInt16(r.left + std::max<int>(text + 28, 69));
        r.bottom = SInt16(r.top + 20);
        base = -6;
        break;
    case kControlKindCheckBox:
    case kControlKindRadioButton:
        r.right = SInt16(r.left + 18 + text + 2);
        r.bottom = SInt16(r.top + 18);
        base = -4;
        break;
    case kControlKindPopupButton: {
        SInt16 widest = 0;
        if (c->menu) {
            for (MenuItemIndex i = 1; i <= CountMenuItems(c->menu); ++i) {
                Str255 item{};
                GetMenuItemText(c->menu, i, item);
                widest = std::max(widest, appearance::LabelWidth(item, kThemeSystemFont));
            }
        }
        // Title, its 6 pixel gap, the widest item and 36 for the button: a title of 40 and an item
        // of 80 make 162. With no title the gap goes too, as in DrawSelf.
        r.right = SInt16(r.left + (text ? text + 6 : 0) + widest + 36);
        r.bottom = SInt16(r.top + 20);
        base = -6;
        break;
    }
    case kControlKindStaticText: {
        FontInfo fi{};
        PortSetter setter(GetWindowPort(c->window));
        TextFont(systemFont);
        TextSize(12);
        GetFontInfo(&fi);
        auto it = c->extraData.find({0, 'text'});
        // The 'text' entry is preferred to the title, as in drawing. The width is that of a single
        // unwrapped line, and the length is capped because TextWidth takes a 16-bit count.
        SInt16 w = it != c->extraData.end()
                       ? TextWidth(it->second.data(), 0, SInt16(std::min<size_t>(it->second.size(), 32767)))
                       : StringWidth(c->title);
        r.right = SInt16(r.left + w);
        r.bottom = SInt16(r.top + fi.ascent + fi.descent + fi.leading);
        base = SInt16(-fi.descent);
        break;
    }
    case kControlKindEditText:
        // Just the height is suggested; the width stays as it is.
        r.bottom = SInt16(r.top + 22);
        base = -7;
        break;
    case kControlKindLittleArrows:
        r.right = SInt16(r.left + 13);
        r.bottom = SInt16(r.top + 22);
        break;
    case kControlKindProgressBar:
        r.bottom = SInt16(r.top + 14);
        break;
    case kControlKindBevelButton:
        // The button is widened when its title needs it and is not made narrower.
        if (text)
            r.right = SInt16(std::max<int>(r.right, r.left + text + 12));
        break;
    default:
        break;
    }
    *outRect = r;
    if (outBaseLineOffset)
        *outBaseLineOffset = base;
    return noErr;
}

// For tabs, parts from 1 up mean single tabs. For other kinds the part makes no difference and the
// region is the whole bounds.
OSStatus GetControlRegion(ControlRef c, ControlPartCode part, RgnHandle out)
{
    if (!IsControl(c))
        return errUnknownControl;
    if (!out)
        return paramErr;
    Rect r = c->bounds;
    if (c->kind.kind == kControlKindTabs && part >= 1) {
        // Part 3 of a control with two tabs is refused here; otherwise TabBounds would answer with
        // an empty rectangle.
        if (size_t(part) > c->tabs.size())
            return errInvalidPartCode;
        r = TabBounds(c, size_t(part - 1));
    } else if (c->kind.kind == kControlKindTabs && part == kControlTabContentRectPart) {
        r = TabContentRect(c);
    }
    RectRgn(out, &r);
    return noErr;
}
