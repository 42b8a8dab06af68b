// Icon Services and icon suites, headless: icons registered from 'icns' families or the classic
// icon resources ('ICN#', 'icl8', 'icl4', 'ics#', 'ics8', 'ics4'), plotted through QuickDraw
// with alignment and transforms, and hit-tested against their masks.
#pragma once

#include "platform/files/MacFiles.h"
#include "platform/ui/Controls.h"

using IconAlignmentType = SInt16;
using IconTransformType = SInt16;
using IconServicesUsageFlags = UInt32;
using IconSelectorValue = UInt32;
using IconSuiteRef = Handle;
using IconFamilyHandle = Handle;

enum : IconAlignmentType {
    kAlignNone = 0x00, kAlignVerticalCenter = 0x01, kAlignTop = 0x02, kAlignBottom = 0x03,
    kAlignHorizontalCenter = 0x04, kAlignAbsoluteCenter = 0x05, kAlignCenterTop = 0x06,
    kAlignCenterBottom = 0x07, kAlignLeft = 0x08, kAlignCenterLeft = 0x09, kAlignTopLeft = 0x0A,
    kAlignBottomLeft = 0x0B, kAlignRight = 0x0C, kAlignCenterRight = 0x0D, kAlignTopRight = 0x0E,
    kAlignBottomRight = 0x0F,
};
enum : IconTransformType {
    kTransformNone = 0x00, kTransformDisabled = 0x01, kTransformOffline = 0x02, kTransformOpen = 0x03,
    kTransformLabel1 = 0x0100, kTransformLabel2 = 0x0200, kTransformLabel3 = 0x0300,
    kTransformLabel4 = 0x0400, kTransformLabel5 = 0x0500, kTransformLabel6 = 0x0600,
    kTransformLabel7 = 0x0700, kTransformSelected = 0x4000,
    kTransformSelectedDisabled = kTransformSelected | kTransformDisabled,
};
enum : IconServicesUsageFlags { kIconServicesNormalUsageFlag = 0, kIconServicesNoBadgeFlag = 1 };
enum : IconSelectorValue {
    kSelectorLarge1Bit = 0x00000001, kSelectorLarge4Bit = 0x00000002, kSelectorLarge8Bit = 0x00000004,
    kSelectorLarge32Bit = 0x00000008, kSelectorLarge8BitMask = 0x00000010,
    kSelectorSmall1Bit = 0x00000100, kSelectorSmall4Bit = 0x00000200, kSelectorSmall8Bit = 0x00000400,
    kSelectorSmall32Bit = 0x00000800, kSelectorSmall8BitMask = 0x00001000,
    kSelectorAllLargeData = 0x000000FF, kSelectorAllSmallData = 0x0000FF00,
    kSelectorAllAvailableData = 0xFFFFFFFF,
};
enum : OSType {
    kIconFamilyType = 'icns', kLarge1BitMask = 'ICN#', kLarge4BitData = 'icl4', kLarge8BitData = 'icl8',
    kLarge32BitData = 'il32', kLarge8BitMask = 'l8mk', kSmall1BitMask = 'ics#', kSmall4BitData = 'ics4',
    kSmall8BitData = 'ics8', kSmall32BitData = 'is32', kSmall8BitMask = 's8mk',
    kSystemIconsCreator = 'macs',
};
enum : OSErr { noMaskFoundErr = -1000, invalidIconRefErr = -2580, noSuchIconErr = -2581,
               noIconDataAvailableErr = -2582 };

// Registration (by creator and type) and references.
OSErr RegisterIconRefFromResource(OSType creator, OSType iconType, const FSSpec* resourceFile,
                                  SInt16 resourceID, IconRef* theIconRef);
OSErr RegisterIconRefFromIconFamily(OSType creator, OSType iconType, IconFamilyHandle iconFamily,
                                    IconRef* theIconRef);
OSErr UnregisterIconRef(OSType creator, OSType iconType);
OSErr GetIconRef(SInt16 vRefNum, OSType creator, OSType iconType, IconRef* theIconRef);
OSErr AcquireIconRef(IconRef theIconRef);
OSErr ReleaseIconRef(IconRef theIconRef);
OSErr GetIconRefOwners(IconRef theIconRef, UInt16* owners);
Boolean IsValidIconRef(IconRef theIconRef);

// Drawing into the current port and hit testing.
OSErr PlotIconRef(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                  IconServicesUsageFlags theIconServicesUsageFlags, IconRef theIconRef);
Boolean PtInIconRef(const Point* testPt, const Rect* iconRect, IconAlignmentType align,
                    IconServicesUsageFlags theIconServicesUsageFlags, IconRef theIconRef);

// Icon suites: the classic icon resources of one id.
OSErr NewIconSuite(IconSuiteRef* theIconSuite);
OSErr GetIconSuite(IconSuiteRef* theIconSuite, SInt16 theResID, IconSelectorValue selector);
OSErr AddIconToSuite(Handle theIconData, IconSuiteRef theSuite, ResType theType);
OSErr GetIconFromSuite(Handle* theIconData, IconSuiteRef theSuite, ResType theType);
OSErr DisposeIconSuite(IconSuiteRef theIconSuite, Boolean disposeData);
OSErr PlotIconSuite(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                    IconSuiteRef theIconSuite);
OSErr PlotIconID(const Rect* theRect, IconAlignmentType align, IconTransformType transform, SInt16 theResID);
OSErr IconSuiteToIconFamily(IconSuiteRef iconSuite, IconSelectorValue whichIcons, IconFamilyHandle* iconFamily);

// A colour icon ('cicn', QDColorIcons.h) at its own size placed in the rectangle by the
// alignment (made smaller when it does not fit), with the transform.
OSErr PlotCIconHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform, CIconHandle theCIcon);
