// Help Manager, headless: help tags are recorded for tests instead of shown; the display switch
// is kept, and while it is off no tag is shown.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/ui/Controls.h"

#include <string>
#include <vector>

using HMContentType = OSType;
using HMTagDisplaySide = SInt16;
using HMContentRequest = SInt16;
using HMContentProvidedType = SInt16;

// Declares the content records and calls for help tags, plus a test interface that reads back what
// was recorded. A caller fills one HMHelpContentRec with a hot rectangle, a side and two contents,
// then passes it to HMDisplayTag or attaches it to a control or window. Each content carries a
// type code saying which kind of text it holds, from a string reference to a resource number.
// Tests read the resulting texts through hmtest::Shown.
enum : HMContentType {
    kHMNoContent = 'none', kHMCFStringContent = 'cfst', kHMCFStringLocalizedContent = 'cfsl',
    kHMPascalStrContent = 'pstr', kHMStringResContent = 'str#', kHMTEHandleContent = 'txth',
    kHMTextResContent = 'text', kHMStrResContent = 'str ',
};
enum : HMTagDisplaySide {
    kHMDefaultSide = 0, kHMOutsideTopScriptAligned = 1, kHMOutsideLeftCenterAligned = 2,
    kHMOutsideBottomScriptAligned = 3, kHMOutsideRightCenterAligned = 4, kHMOutsideTopLeftAligned = 5,
    kHMOutsideTopRightAligned = 6, kHMOutsideLeftTopAligned = 7, kHMOutsideLeftBottomAligned = 8,
    kHMOutsideBottomLeftAligned = 9, kHMOutsideBottomRightAligned = 10, kHMOutsideRightTopAligned = 11,
    kHMOutsideRightBottomAligned = 12, kHMOutsideTopCenterAligned = 13, kHMOutsideBottomCenterAligned = 14,
    kHMInsideRightCenterAligned = 15, kHMInsideLeftCenterAligned = 16, kHMInsideBottomCenterAligned = 17,
    kHMInsideTopCenterAligned = 18, kHMInsideTopLeftCorner = 19, kHMInsideTopRightCorner = 20,
    kHMInsideBottomLeftCorner = 21, kHMInsideBottomRightCorner = 22, kHMAbsoluteCenterAligned = 23,
};
enum : SInt32 { kMacHelpVersion = 3 };
// These index HMHelpContentRec::content, so 0 is the minimum text and 1 the maximum one.
enum : SInt16 { kHMMinimumContentIndex = 0, kHMMaximumContentIndex = 1 };
// The first value works out as -5624, next to the -5625 of the maximum state.
enum : OSStatus { errHMIllegalContentForMinimumState = -5604 - 20, hmHelpManagerNotInited = -855,
                  errHMIllegalContentForMaximumState = -5625 };

struct HMStringResType {
    SInt16 hmmResID;
    SInt16 hmmIndex;
};
// contentType must agree with the union member that was filled, since nothing else records which
// one holds data. Copying the struct copies a string reference or handle as a pointer, not the
// text behind it.
struct HMHelpContent {
    HMContentType contentType;
    union {
        // Goes with the 'cfst' content type, while tagString goes with 'pstr' and carries its
        // characters inside the record.
        CFStringRef tagCFString;
        Str255 tagString;
        HMStringResType tagStringRes;
        Handle tagTEHandle;
        SInt16 tagTextRes;
        SInt16 tagStrRes;
    } u;
};
struct HMHelpContentRec {
    SInt32 version;
    Rect absHotRect;
    HMTagDisplaySide tagSide;
    HMHelpContent content[2];
};
using HMHelpContentPtr = HMHelpContentRec*;

OSStatus HMDisplayTag(const HMHelpContentRec* inContent);
OSStatus HMHideTag();
Boolean HMAreHelpTagsDisplayed();
OSStatus HMSetHelpTagsDisplayed(Boolean inDisplayTags);
OSStatus HMSetTagDelay(SInt32 inDelay);
OSStatus HMGetTagDelay(SInt32* outDelay);
OSStatus HMSetControlHelpContent(ControlRef inControl, const HMHelpContentRec* inContent);
OSStatus HMGetControlHelpContent(ControlRef inControl, HMHelpContentRec* outContent);
OSStatus HMSetWindowHelpContent(WindowRef inWindow, const HMHelpContentRec* inContent);
OSStatus HMGetWindowHelpContent(WindowRef inWindow, HMHelpContentRec* outContent);

namespace hmtest {

// Holds its own strings, so a tag can still be compared after the content it was resolved from has
// been released.
struct Tag {
    std::string minimum;   // the texts the tag showed, resolved from their content
    std::string maximum;
    Rect hotRect;
    HMTagDisplaySide side;
};
// Returns the list by value, so a caller's copy does not change when later tags are recorded or
// Reset is called.
std::vector<Tag> Shown();
bool TagVisible();
void Reset();  // no tags recorded, display switch on, no tag shown

}  // namespace hmtest
