// Control Manager, headless: controls of the Appearance kinds in a window's control tree, with
// values, data tags, hit testing and tracking driven by the scripted mouse.
#pragma once

#include "platform/ui/Windows.h"

// Code that sees only these declarations can hold, compare and pass the pointers, but can't read
// through them or take the size of what they point to.
struct OpaqueControlRef;
struct OpaqueMenuRef;
struct OpaqueIconRef;
struct TERec;
using ControlRef = OpaqueControlRef*;
using ControlHandle = ControlRef;
using MenuRef = OpaqueMenuRef*;
using IconRef = OpaqueIconRef*;
using ControlPartCode = SInt16;
using ControlFocusPart = SInt16;
using ResType = FourCharCode;
using ControlVariant = SInt16;
using ControlContentType = SInt16;
using ControlSize = UInt16;

// A kind code has meaning only together with its signature, so compare both fields. A standard
// push button is the pair 'appl', 'push'.
struct ControlKind {
    OSType signature;
    OSType kind;
};
// Both fields together form the key that GetControlByID takes, along with the window to look in.
// Two controls may share an id if their signatures differ.
struct ControlID {
    OSType signature;
    SInt32 id;
};

// The first constant goes in ControlKind::signature and the others in ControlKind::kind. 'sepa' is
// also the value of kControlSeparatorLineTag; the two don't clash because one is a kind and the
// other a data tag.
enum : OSType {
    kControlKindSignatureApple = 'appl',
    kControlKindPushButton = 'push',
    kControlKindCheckBox = 'cbox',
    kControlKindRadioButton = 'rdio',
    kControlKindScrollBar = 'sbar',
    kControlKindPopupButton = 'popb',
    kControlKindTabs = 'tabs',
    kControlKindEditText = 'etxt',
    kControlKindStaticText = 'stxt',
    kControlKindBevelButton = 'bevl',
    kControlKindProgressBar = 'prgb',
    kControlKindLittleArrows = 'larr',
    kControlKindGroupBox = 'grpb',
    kControlKindCheckGroupBox = 'cgrp',
    kControlKindSeparator = 'sepa',
    kControlKindUserPane = 'upan',
    kControlKindIcon = 'icon',
    kControlKindPlacard = 'plac',
    kControlKindImageWell = 'well',
    kControlKindSlider = 'sldr',
};

// Definition procIDs (the Appearance CDEF resource ids times 16 plus the variant).
enum : SInt16 {
    // To split a procID, divide by 16: the quotient is the resource id and the remainder the
    // variant. So 2 is id 0 variant 2, 16 is id 1 variant 0, and kControlCheckBoxProc at 369 is 23
    // * 16 + 1, id 23 variant 1.
    pushButProc = 0, checkBoxProc = 1, radioButProc = 2, scrollBarProc = 16,
    kControlBevelButtonSmallBevelProc = 32, kControlBevelButtonNormalBevelProc = 33,
    kControlBevelButtonLargeBevelProc = 34,
    kControlSliderProc = 48, kControlTriangleProc = 64, kControlProgressBarProc = 80,
    kControlLittleArrowsProc = 96, kControlChasingArrowsProc = 112,
    kControlTabLargeProc = 128, kControlTabSmallProc = 129,
    // The North names repeat the values of the two tab constants above, so a switch can't have a
    // case for both names.
    kControlTabLargeNorthProc = 128, kControlTabSmallNorthProc = 129,
    kControlSeparatorLineProc = 144,
    // The three group box procIDs share id 10 and differ by variant: 160 is variant 0, 161 is
    // variant 1 and 164 is variant 4.
    kControlGroupBoxTextTitleProc = 160, kControlGroupBoxCheckBoxProc = 161,
    kControlGroupBoxSecondaryTextTitleProc = 164,
    kControlImageWellProc = 176, kControlPopupArrowEastProc = 192,
    kControlPlacardProc = 224, kControlClockTimeProc = 240,
    kControlUserPaneProc = 256, kControlEditTextProc = 272, kControlEditTextPasswordProc = 274,
    kControlStaticTextProc = 288, kControlPictureProc = 304,
    // All six icon procIDs belong to id 20. The lowest bit of the variant marks the NoTrack form:
    // 320, 322 and 324 track, 321, 323 and 325 don't.
    kControlIconProc = 320, kControlIconNoTrackProc = 321, kControlIconSuiteProc = 322,
    kControlIconSuiteNoTrackProc = 323, kControlIconRefProc = 324, kControlIconRefNoTrackProc = 325,
    kControlWindowHeaderProc = 336, kControlListBoxProc = 352, kControlPushButtonProc = 368,
    kControlCheckBoxProc = 369, kControlRadioButtonProc = 370,
    kControlScrollBarProc = 384, kControlScrollBarLiveProc = 386,
    kControlPopupButtonProc = 400,
};

// Part codes.
enum : ControlPartCode {
    // Several names share a value, and the call decides which one is meant. 0 is "no part" as a
    // hit result but "the entire control" as an argument; -1 is the structure region or the next
    // focus part, and -2 the content region or the previous focus part. 254 and 255 describe a
    // highlight state, not a place in the control.
    kControlNoPart = 0, kControlIndicatorPart = 129, kControlDisabledPart = 254,
    kControlInactivePart = 255, kControlEntireControl = 0, kControlStructureMetaPart = -1,
    kControlContentMetaPart = -2, kControlFocusNoPart = 0, kControlFocusNextPart = -1,
    kControlFocusPrevPart = -2,
    kControlLabelPart = 1, kControlMenuPart = 2, kControlTrianglePart = 4, kControlEditTextPart = 5,
    kControlPicturePart = 6, kControlIconPart = 7, kControlClockPart = 8, kControlListBoxPart = 24,
    kControlUpButtonPart = 20, kControlDownButtonPart = 21, kControlPageUpPart = 22,
    kControlPageDownPart = 23, kControlImageWellPart = 26,
    kControlButtonPart = 10, kControlCheckBoxPart = 11, kControlRadioButtonPart = 12,
    kControlTabContentRectPart = kControlNoPart,
    // These are the older names for the same numbers: inButton equals kControlButtonPart, inPageUp
    // equals kControlPageUpPart and inThumb equals kControlIndicatorPart. Old and new names can be
    // mixed in comparisons, but not as separate cases of one switch.
    inButton = 10, inCheckBox = 11, inUpButton = 20, inDownButton = 21, inPageUp = 22,
    inPageDown = 23, inThumb = 129,
};

// Data tags.
enum : ResType {
    // Tag values are not unique across control kinds. 'cont' serves bevel buttons, icons, image
    // wells and tabs, and 'text' serves both edit and static text, so a tag can be interpreted
    // only once the kind of the control is known.
    kControlFontStyleTag = 'font',
    kControlKeyFilterTag = 'fltr',
    kControlKindTag = 'kind',
    kControlSizeTag = 'size',
    kControlBevelButtonContentTag = 'cont',
    kControlBevelButtonTransformTag = 'tran',
    kControlBevelButtonTextAlignTag = 'tali',
    kControlBevelButtonTextOffsetTag = 'toff',
    kControlBevelButtonGraphicAlignTag = 'gali',
    kControlBevelButtonGraphicOffsetTag = 'goff',
    kControlBevelButtonTextPlaceTag = 'tplc',
    kControlBevelButtonMenuValueTag = 'mval',
    kControlBevelButtonMenuHandleTag = 'mhnd',
    // Same value as the MenuHandle tag above, so the two names are interchangeable. The owned menu
    // tag below has a value of its own and is a separate request.
    kControlBevelButtonMenuRefTag = 'mhnd',
    kControlBevelButtonOwnedMenuRefTag = 'omrf',
    kControlBevelButtonKindTag = 'bebk',
    kControlIconContentTag = 'cont',
    // The icon control spells its transform tag 'trfm', while bevel buttons and image wells use
    // 'tran'. The constants of one kind can't stand in for those of another here.
    kControlIconTransformTag = 'trfm',
    kControlIconAlignmentTag = 'algn',
    kControlImageWellContentTag = 'cont',
    kControlImageWellTransformTag = 'tran',
    kControlTabContentRectTag = 'rect',
    kControlTabEnabledFlagTag = 'enab',
    kControlTabFontStyleTag = 'font',
    kControlTabInfoTag = 'tabi',
    kControlTabImageContentTag = 'cont',
    kControlUserItemDrawProcTag = 'uidp',
    kControlUserPaneDrawProcTag = 'draw',
    kControlUserPaneHitTestProcTag = 'hitt',
    kControlUserPaneTrackingProcTag = 'trak',
    kControlEditTextTextTag = 'text',
    kControlEditTextTEHandleTag = 'than',
    kControlEditTextSelectionTag = 'sele',
    kControlEditTextPasswordTag = 'pass',
    kControlEditTextLockedTag = 'lock',
    kControlEditTextCFStringTag = 'cfst',
    kControlStaticTextTextTag = 'text',
    kControlStaticTextTextHeightTag = 'thei',
    kControlStaticTextTruncTag = 'trun',
    kControlProgressBarIndeterminateTag = 'inde',
    kControlProgressBarAnimatingTag = 'anim',
    // Popup buttons and group boxes use 'mhan' for their menu handle, but bevel buttons use
    // 'mhnd'. The two are easy to confuse when read as raw tags.
    kControlPopupButtonMenuHandleTag = 'mhan',
    kControlPopupButtonMenuRefTag = 'mhan',
    kControlPopupButtonMenuIDTag = 'mnid',
    kControlPopupButtonOwnedMenuRefTag = 'omrf',
    kControlPopupButtonExtraHeightTag = 'exht',
    kControlPopupButtonCheckCurrentTag = 'chck',
    kControlGroupBoxMenuHandleTag = 'mhan',
    kControlGroupBoxTitleRectTag = 'trec',
    kControlLittleArrowsIncrementValueTag = 'incr',
    kControlSeparatorLineTag = 'sepa',
};

// Control Manager result codes.
enum : OSStatus {
    // Calls below return either OSErr, which is 16 bits wide, or OSStatus, which is 32. Each code
    // here lies above -32768, so it keeps its value through both.
    errMessageNotSupported = -30580,
    errDataNotSupported = -30581,
    errControlDoesntSupportFocus = -30582,
    errUnknownControl = -30584,
    errCouldntSetFocus = -30585,
    errNoRootControl = -30586,
    errRootAlreadyExists = -30587,
    errInvalidPartCode = -30588,
    errControlsAlreadyExist = -30589,
    errControlIsNotEmbedder = -30590,
    errDataSizeMismatch = -30591,
    errControlHiddenOrDisabled = -30592,
    errCantEmbedIntoSelf = -30594,
    errCantEmbedRoot = -30595,
    errItemNotControl = -30596,
    controlInvalidDataVersionErr = -30597,
    controlPropertyInvalid = -5603,
    controlPropertyNotFoundErr = -5604,
    controlHandleInvalidErr = -30599,
};

// Button content (bevel buttons, icon controls, image wells, tabs).
enum : ControlContentType {
    // Values 1 to 4 name a resource by id, and 129 to 133 carry a handle or reference. Adding 128
    // maps one form to the other only for 1, 2 and 3: 4 + 128 is 132, which is an IconRef, while
    // the ICON handle is 133. Text only and no content are both 0.
    kControlContentTextOnly = 0, kControlNoContent = 0, kControlContentIconSuiteRes = 1,
    kControlContentCIconRes = 2, kControlContentPictRes = 3, kControlContentICONRes = 4,
    kControlContentIconSuiteHandle = 129, kControlContentCIconHandle = 130,
    kControlContentPictHandle = 131, kControlContentIconRef = 132, kControlContentICON = 133,
};
// contentType says which member of the union is in use, so set the two together and test the type
// before reading u. For the resource types that member is resID. The struct has no destructor, so
// copying it copies only the handle and letting it go out of scope releases nothing.
struct ControlButtonContentInfo {
    ControlContentType contentType;
    union {
        SInt16 resID;
        Handle iconSuite;
        IconRef iconRef;
        PicHandle picture;
        Handle ICONHandle;
    } u;
};
using ControlButtonContentInfoPtr = ControlButtonContentInfo*;
using ControlImageContentInfo = ControlButtonContentInfo;

// The Appearance tab record: 16-bit version, 16-bit icon suite id, a Str255 name (260 bytes).
struct ControlTabInfoRec {
    SInt16 version;
    SInt16 iconSuiteID;
    Str255 name;
};
// 2 + 2 + 256 bytes, with no padding. Adding, widening or reordering a field would change the
// layout that callers fill in and pass by size, so the build stops if the size moves.
static_assert(sizeof(ControlTabInfoRec) == 260);
enum : SInt16 { kControlTabInfoVersionZero = 0, kControlTabInfoVersionOne = 1 };
// One element of the array given to CreateTabsControl. The icon and name are plain pointers, so
// the entry itself neither keeps them alive nor frees them. The name is typed const void*, so the
// compiler won't catch a pointer that is not a CFStringRef.
struct ControlTabEntry {
    ControlButtonContentInfo* icon;
    const void* name;  // CFStringRef
    Boolean enabled;
};

// Offsets are 16-bit signed, so a position beyond 32767 can't be expressed. Equal start and end
// mean an insertion point with nothing selected.
struct ControlEditTextSelectionRec {
    SInt16 selStart;
    SInt16 selEnd;
};

enum : SInt16 {
    // Each bit says that the matching field of ControlFontStyleRec counts. To set just the font
    // and the justification, use 0x0001 | 0x0040 = 0x0041. kControlUseAllMask covers the eight low
    // bits, including the theme font bit 0x0080, but not kControlAddFontSizeMask at 0x0100, which
    // has to be added separately.
    kControlUseFontMask = 0x0001, kControlUseFaceMask = 0x0002, kControlUseSizeMask = 0x0004,
    kControlUseForeColorMask = 0x0008, kControlUseBackColorMask = 0x0010,
    kControlUseModeMask = 0x0020, kControlUseJustMask = 0x0040, kControlUseAllMask = 0x00FF,
    kControlAddFontSizeMask = 0x0100, kControlUseThemeFontIDMask = 0x0080,
};
// A field whose bit is clear in flags is meant to be ignored, so filling in a field without
// setting its bit has no effect. Clear flags first when the record is built up step by step.
struct ControlFontStyleRec {
    SInt16 flags;
    SInt16 font;
    SInt16 size;
    SInt16 style;
    SInt16 mode;
    SInt16 just;
    RGBColor foreColor;
    RGBColor backColor;
};

// Bevel button graphic alignment, text placement, behaviours.
enum : SInt16 {
    kControlBevelButtonAlignSysDirection = -1, kControlBevelButtonAlignCenter = 0,
    kControlBevelButtonAlignLeft = 1, kControlBevelButtonAlignRight = 2,
    kControlBevelButtonAlignTop = 3, kControlBevelButtonAlignBottom = 4,
};
enum : SInt16 {
    // The behaviours are combined with |. Push button and single value menu are both 0, so they
    // can't be tested with &; they hold when the other bits are clear.
    kControlBehaviorPushbutton = 0, kControlBehaviorToggles = 0x0100, kControlBehaviorSticky = 0x0200,
    kControlBehaviorSingleValueMenu = 0, kControlBehaviorMultiValueMenu = 0x4000,
    // 0x8000 is 32768, one more than SInt16 can hold, so the cast is needed for the enum to
    // compile. The constant is -32768 and widens to 0xFFFF8000 in an int; mask with 0xFFFF before
    // comparing it with a wider value.
    kControlBehaviorOffsetContents = (SInt16)0x8000,
};
// Mixed is 2, so a plain nonzero test counts a mixed box as checked. Compare with the checked
// value where the difference matters.
enum : SInt16 { kControlCheckBoxUncheckedValue = 0, kControlCheckBoxCheckedValue = 1,
                kControlCheckBoxMixedValue = 2, kControlRadioButtonUncheckedValue = 0,
                kControlRadioButtonCheckedValue = 1, kControlRadioButtonMixedValue = 2 };

using ControlActionProcPtr = void (*)(ControlRef theControl, ControlPartCode partCode);
using ControlActionUPP = ControlActionProcPtr;
// A UPP is the function pointer itself here: creating one allocates nothing and disposing of one
// releases nothing. Callers can therefore compare a UPP directly with the function it was made
// from.
inline ControlActionUPP NewControlActionUPP(ControlActionProcPtr p) { return p; }
inline void DisposeControlActionUPP(ControlActionUPP) {}
// The UPP comes last in this call, after the arguments that it is passed. It is called without a
// null test, so the caller must check an optional action first.
inline void InvokeControlActionUPP(ControlRef c, ControlPartCode part, ControlActionUPP upp) { upp(c, part); }
using ControlUserPaneDrawProcPtr = void (*)(ControlRef control, SInt16 part);
using ControlUserPaneDrawUPP = ControlUserPaneDrawProcPtr;
// The same scheme as the action UPPs above: the pointer passes straight through, and the dispose
// call below does nothing.
inline ControlUserPaneDrawUPP NewControlUserPaneDrawUPP(ControlUserPaneDrawProcPtr p) { return p; }
inline void DisposeControlUserPaneDrawUPP(ControlUserPaneDrawUPP) {}
using ControlKeyFilterResult = SInt16;
// Blocking is 0, so a filter must return kControlKeyFilterPassKey explicitly to let a key through.
// The filter gets pointers to the key code, character and modifiers, which lets it change the key
// as well as pass or block it.
enum : ControlKeyFilterResult { kControlKeyFilterBlockKey = 0, kControlKeyFilterPassKey = 1 };
using ControlKeyFilterProcPtr = ControlKeyFilterResult (*)(ControlRef, SInt16* keyCode, SInt16* charCode,
                                                          EventModifiers* modifiers);
using ControlKeyFilterUPP = ControlKeyFilterProcPtr;

// Creation and disposal.
ControlRef NewControl(WindowRef owningWindow, const Rect* boundsRect, ConstStr255Param controlTitle,
                      Boolean initiallyVisible, SInt16 initialValue, SInt16 minimumValue,
                      SInt16 maximumValue, SInt16 procID, SInt32 controlReference);
ControlRef GetNewControl(SInt16 resourceID, WindowRef owningWindow);
void DisposeControl(ControlRef theControl);
void KillControls(WindowRef theWindow);
OSErr CreateRootControl(WindowRef inWindow, ControlRef* outControl);
OSErr GetRootControl(WindowRef inWindow, ControlRef* outControl);
OSErr EmbedControl(ControlRef inControl, ControlRef inContainer);
OSErr GetSuperControl(ControlRef inControl, ControlRef* outParent);
OSErr CountSubControls(ControlRef inControl, UInt16* outNumChildren);
// In the Control Manager these indexes start at 1, so a loop over the children runs from 1 up to
// and including the number from CountSubControls.
OSErr GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef* outSubControl);
OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl);
OSStatus SetControlID(ControlRef inControl, const ControlID* inID);
OSStatus GetControlID(ControlRef inControl, ControlID* outID);

// The Appearance creation calls the code uses.
OSStatus CreatePushButtonControl(WindowRef window, const Rect* boundsRect, const void* title, ControlRef* outControl);
// The title, and the text of the creators below, is a CFStringRef passed as const void*. A Pascal
// string, as NewControl takes, would compile here too but is the wrong kind of data.
OSStatus CreateCheckBoxControl(WindowRef window, const Rect* boundsRect, const void* title,
                               SInt32 initialValue, Boolean autoToggle, ControlRef* outControl);
OSStatus CreateEditTextControl(WindowRef window, const Rect* boundsRect, const void* text,
                               Boolean isPassword, Boolean useInlineInput,
                               const ControlFontStyleRec* style, ControlRef* outControl);
OSStatus CreateStaticTextControl(WindowRef window, const Rect* boundsRect, const void* text,
                                 const ControlFontStyleRec* style, ControlRef* outControl);
// Value and range are 32-bit here, while NewControl takes them as SInt16.
OSStatus CreateProgressBarControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum,
                                  SInt32 maximum, Boolean indeterminate, ControlRef* outControl);
OSStatus CreateLittleArrowsControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum,
                                   SInt32 maximum, SInt32 increment, ControlRef* outControl);
OSStatus CreatePopupButtonControl(WindowRef window, const Rect* boundsRect, const void* title, SInt16 menuID,
                                  Boolean variableWidth, SInt16 titleWidth, SInt16 titleJustification,
                                  Style titleStyle, ControlRef* outControl);
// The array is passed as a bare pointer, so numTabs must not exceed the number of entries it
// really holds.
OSStatus CreateTabsControl(WindowRef window, const Rect* boundsRect, UInt16 size, UInt16 direction,
                           UInt16 numTabs, const ControlTabEntry* tabArray, ControlRef* outControl);

// State.
SInt16 GetControlValue(ControlRef c);
// The argument is 16 bits wide, so a larger int is cut down before the call is made: 40000 arrives
// as -25536. Use the 32-bit calls below for ranges beyond -32768 to 32767.
void SetControlValue(ControlRef c, SInt16 v);
SInt16 GetControlMinimum(ControlRef c);
void SetControlMinimum(ControlRef c, SInt16 v);
SInt16 GetControlMaximum(ControlRef c);
void SetControlMaximum(ControlRef c, SInt16 v);
SInt32 GetControl32BitValue(ControlRef c);
void SetControl32BitValue(ControlRef c, SInt32 v);
SInt32 GetControl32BitMinimum(ControlRef c);
void SetControl32BitMinimum(ControlRef c, SInt32 v);
SInt32 GetControl32BitMaximum(ControlRef c);
void SetControl32BitMaximum(ControlRef c, SInt32 v);
SInt32 GetControlViewSize(ControlRef c);
void SetControlViewSize(ControlRef c, SInt32 v);
// The array parameter is really a pointer, so its size is not checked. Pass a full 256-byte
// Str255, not a shorter buffer.
void GetControlTitle(ControlRef c, Str255 title);
void SetControlTitle(ControlRef c, ConstStr255Param title);
SInt32 GetControlReference(ControlRef c);
// The reference holds 32 bits. A 64-bit pointer doesn't fit, so store an index or key here and
// look the object up with it.
void SetControlReference(ControlRef c, SInt32 data);
OSStatus GetControlKind(ControlRef inControl, ControlKind* outControlKind);
WindowRef GetControlOwner(ControlRef c);
Rect* GetControlBounds(ControlRef c, Rect* bounds);
void SetControlBounds(ControlRef c, const Rect* bounds);
// Horizontal comes first here and width first in SizeControl, the reverse of Point, whose first
// field is v.
void MoveControl(ControlRef c, SInt16 h, SInt16 v);
void SizeControl(ControlRef c, SInt16 w, SInt16 h);
Boolean IsControlVisible(ControlRef c);
void ShowControl(ControlRef c);
void HideControl(ControlRef c);
OSErr SetControlVisibility(ControlRef c, Boolean visible, Boolean draw);
Boolean IsControlActive(ControlRef c);
OSErr ActivateControl(ControlRef c);
OSErr DeactivateControl(ControlRef c);
Boolean IsControlEnabled(ControlRef c);
OSStatus EnableControl(ControlRef c);
OSStatus DisableControl(ControlRef c);
// Takes a part code to highlight, 0 for no highlight, or one of the state values 254 and 255.
void HiliteControl(ControlRef c, ControlPartCode hiliteState);
Boolean IsControlHilited(ControlRef c);
ControlPartCode GetControlHilite(ControlRef c);
void SetControlAction(ControlRef c, ControlActionUPP actionProc);
ControlActionUPP GetControlAction(ControlRef c);
EventTargetRef GetControlEventTarget(ControlRef c);
OSErr SetControlFontStyle(ControlRef c, const ControlFontStyleRec* inStyle);

// Data tags.
OSErr SetControlData(ControlRef c, ControlPartCode part, ResType tagName, Size size, const void* data);
// Both the tag and the buffer are untyped, so the caller must know which type the tag stands for.
// For data of varying length, ask GetControlDataSize first and allocate that much.
OSErr GetControlData(ControlRef c, ControlPartCode part, ResType tagName, Size bufferSize, void* buffer,
                     Size* actualSize);
OSErr GetControlDataSize(ControlRef c, ControlPartCode part, ResType tagName, Size* maxSize);
MenuRef GetControlPopupMenuHandle(ControlRef c);
void SetControlPopupMenuHandle(ControlRef c, MenuRef menu);
SInt16 GetControlPopupMenuID(ControlRef c);

// Drawing.
void DrawControls(WindowRef theWindow);
void Draw1Control(ControlRef c);
void DrawOneControl(ControlRef c);
void UpdateControls(WindowRef inWindow, RgnHandle inUpdateRegion);
OSErr GetBestControlRect(ControlRef c, Rect* outRect, SInt16* outBaseLineOffset);
// inPart may also be one of the negative meta parts, -1 for the structure and -2 for the content.
OSStatus GetControlRegion(ControlRef c, ControlPartCode inPart, RgnHandle outRegion);

// Hit testing and tracking (points are local to the window's port).
ControlPartCode FindControl(Point testPoint, WindowRef theWindow, ControlRef* theControl);
// The mirror image of FindControl above: this one returns the control and writes the part through
// the pointer, while FindControl returns the part and writes the control.
ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode* outPart);
ControlPartCode TestControl(ControlRef c, Point testPoint);
ControlPartCode TrackControl(ControlRef c, Point startPoint, ControlActionUPP actionProc);
ControlPartCode HandleControlClick(ControlRef c, Point inWhere, EventModifiers inModifiers,
                                   ControlActionUPP inAction);
// Takes the key by value, while a key filter takes pointers to the same three items.
ControlPartCode HandleControlKey(ControlRef c, SInt16 inKeyCode, SInt16 inCharCode, EventModifiers inModifiers);
void IdleControls(WindowRef inWindow);

// Keyboard focus.
OSErr SetKeyboardFocus(WindowRef inWindow, ControlRef inControl, ControlFocusPart inPart);
OSErr GetKeyboardFocus(WindowRef inWindow, ControlRef* outControl);
OSErr ClearKeyboardFocus(WindowRef inWindow);
OSErr AdvanceKeyboardFocus(WindowRef inWindow);
