// Appearance Manager: the theme's drawing (buttons, bevels, wells, group boxes, edit-text frames,
// popup arrows, tracks and progress bars, little arrows, tabs, text boxes) into the current port,
// in a look after Aqua's (README.md, "The look"), each confined to the rectangle it is given and
// drawn by its state: active, pressed, inactive and unavailable look different; inactive
// controls lose their colour and unavailable ones are faded as well. What stands on the
// background is blended with the port's back colour, so drawing again gives the same pixels.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/quickdraw/QuickDraw.h"

using ThemeDrawState = UInt32;
using ThemeButtonKind = UInt16;
using ThemeButtonValue = UInt16;
using ThemeButtonAdornment = UInt16;
using ThemeFontID = UInt16;
using ThemeArrowOrientation = UInt16;
using ThemePopupArrowSize = UInt16;
using ThemeTrackKind = UInt16;
using ThemeTrackEnableState = UInt8;
using ThemeTrackAttributes = UInt16;
using ThemeTabStyle = UInt16;
using ThemeTabDirection = UInt16;
using ThemeBrush = SInt16;
using ThemeTextColor = SInt16;
using ThemeMetric = UInt32;
using ThemeBackgroundKind = UInt32;
using ThemeGrowDirection = UInt16;
// Declared but not defined here, so callers can hold a pointer to a saved state but can't look
// inside or make one. GetThemeDrawingState hands it out; SetThemeDrawingState or
// DisposeThemeDrawingState takes it back.
struct OpaqueThemeDrawingState;
using ThemeDrawingState = OpaqueThemeDrawingState*;

// Disabled is another name for 0 (inactive) and PressedUp for 2 (pressed), so a switch can't have
// a case for both names of a pair. PressedDown has its own value, 3. A zeroed state means
// inactive, not active.
enum : ThemeDrawState {
    kThemeStateInactive = 0, kThemeStateActive = 1, kThemeStatePressed = 2, kThemeStateRollover = 6,
    kThemeStateUnavailable = 7, kThemeStateUnavailableInactive = 8, kThemeStateDisabled = 0,
    kThemeStatePressedUp = 2, kThemeStatePressedDown = 3,
};
// The numbers don't follow size: the medium bevel button is 3, the same as the plain bevel button,
// while the small one is 8 and the large one 9. Compare with the names, not with ranges.
enum : ThemeButtonKind {
    kThemePushButton = 0, kThemeCheckBox = 1, kThemeRadioButton = 2, kThemeBevelButton = 3,
    kThemeArrowButton = 4, kThemePopupButton = 5, kThemeDisclosureButton = 6, kThemeIncDecButton = 7,
    kThemeSmallBevelButton = 8, kThemeMediumBevelButton = 3, kThemeLargeBevelButton = 9,
    kThemeListHeaderButton = 10, kThemeRoundButton = 11, kThemeLargeRoundButton = 12,
    kThemeSmallCheckBox = 13, kThemeSmallRadioButton = 14, kThemeRoundedBevelButton = 15,
    kThemeNormalCheckBox = kThemeCheckBox, kThemeNormalRadioButton = kThemeRadioButton,
};
// The two rows share the numbers 0 to 2, so a value has a meaning only together with the button
// kind: 2 is mixed for a check box but pointing left for a disclosure button.
enum : ThemeButtonValue { kThemeButtonOff = 0, kThemeButtonOn = 1, kThemeButtonMixed = 2,
                          kThemeDisclosureRight = 0, kThemeDisclosureDown = 1, kThemeDisclosureLeft = 2 };
// Bits to be combined with OR: default with focus is 1 | 4 = 5. Bit 6 has two names, one for list
// headers and one for arrows, so test it only after looking at the button kind.
enum : ThemeButtonAdornment {
    kThemeAdornmentNone = 0, kThemeAdornmentDefault = 1 << 0, kThemeAdornmentFocus = 1 << 2,
    kThemeAdornmentRightToLeft = 1 << 4, kThemeAdornmentDrawIndicatorOnly = 1 << 5,
    kThemeAdornmentHeaderButtonLeftNeighborSelected = 1 << 6,
    kThemeAdornmentArrowLeftArrow = 1 << 6, kThemeAdornmentArrowDownArrow = 1 << 7,
    kThemeAdornmentArrowDoubleArrow = 1 << 8, kThemeAdornmentArrowUpArrow = 1 << 9,
};
// The IDs have gaps (6 is followed by 100, and 109 by 200), so they can't serve directly as
// indexes into a compact table.
enum : ThemeFontID {
    kThemeSystemFont = 0, kThemeSmallSystemFont = 1, kThemeSmallEmphasizedSystemFont = 2,
    kThemeViewsFont = 3, kThemeEmphasizedSystemFont = 4, kThemeApplicationFont = 5,
    kThemeLabelFont = 6, kThemeMenuTitleFont = 100, kThemeMenuItemFont = 101,
    kThemeWindowTitleFont = 104, kThemePushButtonFont = 105, kThemeUtilityWindowTitleFont = 106,
    kThemeAlertHeaderFont = 107, kThemeToolbarFont = 108, kThemeMiniSystemFont = 109,
    kThemeCurrentPortFont = 200,
};
// The directions run anticlockwise from left, so adding 2 modulo 4 gives the opposite one: down
// (1) becomes up (3), and up becomes (3 + 2) % 4 = 1, down.
enum : ThemeArrowOrientation { kThemeArrowLeft = 0, kThemeArrowDown = 1, kThemeArrowRight = 2, kThemeArrowUp = 3 };
// These are selectors and not sizes in points. The size in the name is twice the value plus 3:
// kThemeArrow7pt is 2, and 2 * 2 + 3 = 7.
enum : ThemePopupArrowSize { kThemeArrow3pt = 0, kThemeArrow5pt = 1, kThemeArrow7pt = 2, kThemeArrow9pt = 3 };
// The medium names repeat the plain ones (0, 2, 3, 4). Sizes of one family aren't neighbours:
// sliders are 2 and 6, progress bars 3 and 7, indeterminate bars 4 and 8. A test for a family has
// to name its members.
enum : ThemeTrackKind {
    kThemeScrollBar = 0, kThemeSlider = 2, kThemeProgressBar = 3, kThemeIndeterminateBar = 4,
    kThemeMediumScrollBar = 0, kThemeSmallScrollBar = 1, kThemeMediumSlider = 2,
    kThemeMediumProgressBar = 3, kThemeMediumIndeterminateBar = 4, kThemeRelevanceBar = 5,
    kThemeSmallSlider = 6, kThemeLargeProgressBar = 7, kThemeLargeIndeterminateBar = 8,
};
// Active is 0 here but 1 in ThemeDrawState, where 0 is inactive. The two scales must be converted
// by name; passing one number as the other turns an active track into an inactive look.
enum : ThemeTrackEnableState { kThemeTrackActive = 0, kThemeTrackDisabled = 1, kThemeTrackNothingToScroll = 2,
                               kThemeTrackInactive = 3 };
// Bits to be combined with OR: a horizontal track that shows its thumb is 1 | 4 = 5. There is no
// bit for vertical; it is the absence of kThemeTrackHorizontal.
enum : ThemeTrackAttributes { kThemeTrackHorizontal = 1 << 0, kThemeTrackRightToLeft = 1 << 1,
                              kThemeTrackShowThumb = 1 << 2, kThemeTrackThumbRgnIsNotGhost = 1 << 3,
                              kThemeTrackNoScrollBarArrows = 1 << 4, kThemeTrackHasFocus = 1 << 5 };
// One number carries both whether the tab is in front and its state, so a tab takes no separate
// ThemeDrawState. Pressed exists just for a tab that is not in front.
enum : ThemeTabStyle {
    kThemeTabNonFront = 0, kThemeTabNonFrontPressed = 1, kThemeTabNonFrontInactive = 2, kThemeTabFront = 3,
    kThemeTabFrontInactive = 4, kThemeTabNonFrontUnavailable = 5, kThemeTabFrontUnavailable = 6,
};
// Opposite sides differ in the lowest bit: north 0 and south 1, east 2 and west 3. The order
// differs from ThemeArrowOrientation, so the two can't be exchanged.
enum : ThemeTabDirection { kThemeTabNorth = 0, kThemeTabSouth = 1, kThemeTabEast = 2, kThemeTabWest = 3 };
// The type is signed because the fixed colours are negative. For the window backgrounds, 1 to 8,
// the inactive brush is the active one plus 1. Values such as 17 and 18 have no name here.
enum : ThemeBrush {
    kThemeBrushDialogBackgroundActive = 1, kThemeBrushDialogBackgroundInactive = 2,
    kThemeBrushAlertBackgroundActive = 3, kThemeBrushAlertBackgroundInactive = 4,
    kThemeBrushModelessDialogBackgroundActive = 5, kThemeBrushModelessDialogBackgroundInactive = 6,
    kThemeBrushUtilityWindowBackgroundActive = 7, kThemeBrushUtilityWindowBackgroundInactive = 8,
    kThemeBrushListViewSortColumnBackground = 9, kThemeBrushListViewBackground = 10,
    kThemeBrushIconLabelBackground = 11, kThemeBrushListViewSeparator = 12,
    kThemeBrushChasingArrows = 13, kThemeBrushDragHilite = 14, kThemeBrushDocumentWindowBackground = 15,
    kThemeBrushFinderWindowBackground = 16, kThemeBrushFocusHighlight = 19,
    kThemeBrushPrimaryHighlightColor = -3, kThemeBrushSecondaryHighlightColor = -4,
    kThemeBrushBlack = -5, kThemeBrushWhite = -6,
};
// A separate numbering from ThemeBrush: black and white are -1 and -2 here but -5 and -6 there.
// Button colours come in threes in the order active, inactive, pressed, for instance 12, 13 and 14
// for push buttons.
enum : ThemeTextColor {
    kThemeTextColorDialogActive = 1, kThemeTextColorDialogInactive = 2, kThemeTextColorAlertActive = 3,
    kThemeTextColorAlertInactive = 4, kThemeTextColorModelessDialogActive = 5,
    kThemeTextColorModelessDialogInactive = 6, kThemeTextColorWindowHeaderActive = 7,
    kThemeTextColorWindowHeaderInactive = 8, kThemeTextColorPushButtonActive = 12,
    kThemeTextColorPushButtonInactive = 13, kThemeTextColorPushButtonPressed = 14,
    kThemeTextColorBevelButtonActive = 15, kThemeTextColorBevelButtonInactive = 16,
    kThemeTextColorBevelButtonPressed = 17, kThemeTextColorPopupButtonActive = 18,
    kThemeTextColorPopupButtonInactive = 19, kThemeTextColorPopupButtonPressed = 20,
    kThemeTextColorIconLabel = 21, kThemeTextColorListView = 22, kThemeTextColorBlack = -1,
    kThemeTextColorWhite = -2,
};
// Selectors for GetThemeMetric, not measurements; the measure comes back through its outMetric.
// The order says nothing about size: the normal progress bar's selector is 58 and the large one's
// 34.
enum : ThemeMetric {
    kThemeMetricScrollBarWidth = 0, kThemeMetricSmallScrollBarWidth = 1, kThemeMetricCheckBoxHeight = 2,
    kThemeMetricRadioButtonHeight = 3, kThemeMetricEditTextWhitespace = 4, kThemeMetricEditTextFrameOutset = 5,
    kThemeMetricListBoxFrameOutset = 6, kThemeMetricFocusRectOutset = 7, kThemeMetricImageWellThickness = 8,
    kThemeMetricScrollBarOverlap = 9, kThemeMetricLargeTabHeight = 10, kThemeMetricLargeTabCapsWidth = 11,
    kThemeMetricTabFrameOverlap = 12, kThemeMetricTabIndentOrStyle = 13, kThemeMetricTabOverlap = 14,
    kThemeMetricSmallTabHeight = 15, kThemeMetricSmallTabCapsWidth = 16,
    kThemeMetricPushButtonHeight = 19, kThemeMetricListHeaderHeight = 20,
    kThemeMetricDisclosureTriangleHeight = 25, kThemeMetricDisclosureTriangleWidth = 26,
    kThemeMetricLittleArrowsHeight = 27, kThemeMetricLittleArrowsWidth = 28,
    kThemeMetricPopupButtonHeight = 30, kThemeMetricNormalProgressBarThickness = 58,
    kThemeMetricLargeProgressBarThickness = 34, kThemeMetricMenuBarHeight = 47,
};

// The order of the fields matters, since DrawThemeLittleArrows fills the record by position:
// state, value, adornment.
struct ThemeButtonDrawInfo {
    ThemeDrawState state;
    // Read by the button's kind: on, off or mixed for some, a direction for a disclosure button.
    ThemeButtonValue value;
    // A mask of kThemeAdornment bits, 0 for none.
    ThemeButtonAdornment adornment;
};
using ThemeButtonDrawInfoPtr = ThemeButtonDrawInfo*;

// Which part of a scroll bar or slider is held down (ScrollBarTrackInfo and SliderTrackInfo).
enum : UInt8 {
    // Each part has its own bit. The top and bottom names are the left and right ones again, so
    // the same tests serve vertical and horizontal tracks: 0x04 is the track before the thumb in
    // both.
    kThemeLeftOutsideArrowPressed = 0x01, kThemeLeftInsideArrowPressed = 0x02, kThemeLeftTrackPressed = 0x04,
    kThemeThumbPressed = 0x08, kThemeRightTrackPressed = 0x10, kThemeRightInsideArrowPressed = 0x20,
    kThemeRightOutsideArrowPressed = 0x40, kThemeTopOutsideArrowPressed = kThemeLeftOutsideArrowPressed,
    kThemeTopInsideArrowPressed = kThemeLeftInsideArrowPressed, kThemeTopTrackPressed = kThemeLeftTrackPressed,
    kThemeBottomTrackPressed = kThemeRightTrackPressed, kThemeBottomInsideArrowPressed = kThemeRightInsideArrowPressed,
    kThemeBottomOutsideArrowPressed = kThemeRightOutsideArrowPressed,
};

// The phase is one byte, so a caller that keeps adding to it goes from 255 back to 0.
struct ProgressTrackInfo {
    UInt8 phase;
};
struct SliderTrackInfo {
    UInt8 thumbDir;
    UInt8 pressState;
};
// pressState stands after the 32-bit viewsize here, but after a single byte in SliderTrackInfo, so
// it can't be set through one record and read through the other.
struct ScrollBarTrackInfo {
    SInt32 viewsize;
    UInt8 pressState;
};
// kind has to be set along with the matching member of trackInfo, because nothing else in the
// record tells which member is in use.
struct ThemeTrackDrawInfo {
    ThemeTrackKind kind;
    Rect bounds;
    SInt32 min;
    SInt32 max;
    SInt32 value;
    UInt32 reserved;
    ThemeTrackAttributes attributes;
    // Holds a ThemeTrackEnableState, where 0 is active, and not a ThemeDrawState.
    ThemeTrackEnableState enableState;
    UInt8 filler1;
    // The three records share the same storage: scrollbar belongs to the scroll bar kinds, slider
    // to the sliders and progress to the bars. Writing one overwrites the others.
    union {
        ScrollBarTrackInfo scrollbar;
        SliderTrackInfo slider;
        ProgressTrackInfo progress;
    } trackInfo;
};

using ThemeEraseProcPtr = void (*)(const Rect* bounds, UInt32 eraseData, SInt16 depth, Boolean isColorDev);
using ThemeEraseUPP = ThemeEraseProcPtr;
using ThemeButtonDrawProcPtr = void (*)(const Rect* bounds, ThemeButtonKind kind, const ThemeButtonDrawInfo* info,
                                        UInt32 userData, SInt16 depth, Boolean isColorDev);
using ThemeButtonDrawUPP = ThemeButtonDrawProcPtr;
using ThemeTabTitleDrawProcPtr = void (*)(const Rect* bounds, ThemeTabStyle style, ThemeTabDirection direction,
                                          SInt16 depth, Boolean isColorDev, UInt32 userData);
using ThemeTabTitleDrawUPP = ThemeTabTitleDrawProcPtr;

OSStatus RegisterAppearanceClient();
OSStatus UnregisterAppearanceClient();
Boolean IsAppearanceClient(const void* process);

// Drawing state: the port's pen, colours, patterns and text settings, saved and restored.
OSStatus GetThemeDrawingState(ThemeDrawingState* outState);
// A true inDisposeNow gives the state up in this call, so it must not be passed to
// DisposeThemeDrawingState afterwards. With false the caller still holds it.
OSStatus SetThemeDrawingState(ThemeDrawingState inState, Boolean inDisposeNow);
OSStatus DisposeThemeDrawingState(ThemeDrawingState inState);
OSStatus NormalizeThemeDrawingState();

// Colours.
OSStatus SetThemeBackground(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice);
OSStatus SetThemePen(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice);
OSStatus SetThemeTextColor(ThemeTextColor inColor, SInt16 inDepth, Boolean inIsColorDevice);
OSStatus GetThemeBrushAsColor(ThemeBrush inBrush, SInt16 inDepth, Boolean inColorDev, RGBColor* outColor);
OSStatus GetThemeTextColor(ThemeTextColor inColor, SInt16 inDepth, Boolean inColorDev, RGBColor* outColor);
OSStatus GetThemeMetric(ThemeMetric inMetric, SInt32* outMetric);
OSStatus GetThemeFont(ThemeFontID inFontID, UInt32 inScript, Str255 outFontName, SInt16* outFontSize,
                      Style* outStyle);

// Text.
OSStatus GetThemeTextDimensions(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState inState,
                                Boolean inWrapToWidth, Point* ioBounds, SInt16* outBaseline);
OSStatus DrawThemeTextBox(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState inState,
                          Boolean inWrapToWidth, const Rect* inBoundingBox, SInt16 inJust, void* inContext);
OSStatus GetThemeTextShadowOutset(ThemeFontID inFontID, ThemeDrawState inState, Rect* outOutset);

// Primitives.
OSStatus DrawThemeButton(const Rect* inBounds, ThemeButtonKind inKind, const ThemeButtonDrawInfo* inNewInfo,
                         const ThemeButtonDrawInfo* inPrevInfo, ThemeEraseUPP inEraseProc,
                         ThemeButtonDrawUPP inLabelProc, UInt32 inUserData);
OSStatus GetThemeButtonContentBounds(const Rect* inBounds, ThemeButtonKind inKind,
                                     const ThemeButtonDrawInfo* inDrawInfo, Rect* outBounds);
OSStatus GetThemeButtonBackgroundBounds(const Rect* inBounds, ThemeButtonKind inKind,
                                        const ThemeButtonDrawInfo* inDrawInfo, Rect* outBounds);
OSStatus DrawThemeEditTextFrame(const Rect* inRect, ThemeDrawState inState);
OSStatus DrawThemeListBoxFrame(const Rect* inRect, ThemeDrawState inState);
OSStatus DrawThemeFocusRect(const Rect* inRect, Boolean inHasFocus);
OSStatus DrawThemeGenericWell(const Rect* inRect, ThemeDrawState inState, Boolean inFillCenter);
OSStatus DrawThemePrimaryGroup(const Rect* inRect, ThemeDrawState inState);
OSStatus DrawThemeSecondaryGroup(const Rect* inRect, ThemeDrawState inState);
OSStatus DrawThemeSeparator(const Rect* inRect, ThemeDrawState inState);
OSStatus DrawThemePlacard(const Rect* inRect, ThemeDrawState inState);
OSStatus DrawThemePopupArrow(const Rect* bounds, ThemeArrowOrientation orientation, ThemePopupArrowSize size,
                             ThemeDrawState state, ThemeEraseUPP eraseProc, UInt32 eraseData);
OSStatus DrawThemeTrack(const ThemeTrackDrawInfo* drawInfo, RgnHandle rgnGhost, ThemeEraseUPP eraseProc,
                        UInt32 eraseData);
OSStatus DrawThemeTab(const Rect* inRect, ThemeTabStyle inStyle, ThemeTabDirection inDirection,
                      ThemeTabTitleDrawUPP labelProc, UInt32 userData);
OSStatus DrawThemeTabPane(const Rect* inRect, ThemeDrawState inState);
OSStatus DrawThemeWindowHeader(const Rect* inRect, ThemeDrawState inState);

// Little arrows, drawn as an increment/decrement button: kThemeStatePressedUp and
// kThemeStatePressedDown press one half.
inline OSStatus DrawThemeLittleArrows(const Rect* r, ThemeDrawState state)
{
    // The half to press travels in the state alone: kThemeStatePressedUp is 2, the same number as
    // kThemeStatePressed, and kThemeStatePressedDown is 3. Value and adornment have nothing to
    // add.
    ThemeButtonDrawInfo info{state, kThemeButtonOff, kThemeAdornmentNone};
    // There is no previous look, erase procedure or label procedure to pass, so the user data has
    // no reader and stays 0.
    return DrawThemeButton(r, kThemeIncDecButton, &info, nullptr, nullptr, nullptr, 0);
}


namespace appearance {
// The colours a state draws with; tests compare states through these and through pixels.
struct Palette {
    RGBColor face, edge, text, accent;
};
Palette PaletteFor(ThemeDrawState state);
bool IsDimmed(ThemeDrawState state);
// A Pascal-string label in the theme font and the state's text colour, confined to the box
// (just: 0 or -2 left, 1 centre, -1 right), vertically centred.
void DrawLabel(const Rect& box, ConstStr255Param text, ThemeDrawState state, SInt16 just, ThemeFontID font);
// Measure with the same font ID that DrawLabel will get, since the width belongs to that font. A
// label wider than its box is confined to it.
SInt16 LabelWidth(ConstStr255Param text, ThemeFontID font);
// Where a scroll bar's or a slider's thumb is drawn (and found by a click): 16 pixels along the
// track, after the scroll bar's 16-pixel arrow at either end.
Rect ThumbBounds(const ThemeTrackDrawInfo& track);
// The colour inside a primary group box and inside a tab pane, over the colour behind them: what
// a control standing in one draws over.
RGBColor GroupFill(const RGBColor& behind, ThemeDrawState state);
// The two fills can be chained from the outside in: for a group box standing in a tab pane, the
// colour returned here is the behind colour to give GroupFill.
RGBColor TabPaneFill(const RGBColor& behind, ThemeDrawState state);
}  // namespace appearance
