/*
 * Ties capability ids to their starting values: the variables come first, then sCapDesc, whose
 * rows give an id, container, item type, address of the value, fixed flag and optional handler.
 * Container and item type say how the data at that address is laid out, so the three have to
 * change together. FIX32 words are computed while statics are initialised, so another file's
 * static initialiser can't rely on them. The last initialiser compares sSupportedCapList with the
 * table and fills sSuppotedCaps, so a new capability needs both a row and a list entry before a
 * client finds it in the supported list.
 */
#include "framework/twain/CapabilityTable.h"

#include "framework/twain/CapHandlers.h"
#include "framework/twain/UTwHelper.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// FIX32 values are kept as their 32-bit pattern, filled when the framework is loaded.
UInt32 fx(float value)
{
    const TW_FIX32 fix = ffx_(value);
    UInt32 word;
    // Copies the bits of the structure, not its numeric value: a cast of 1.8 to UInt32 would give
    // 1 and lose the fraction. The result is meaningful only when read back as a TW_FIX32, so
    // these words must not be compared or added as plain integers.
    std::memcpy(&word, &fix, sizeof word);
    return word;
}

// Takes the length from the array's type, so a pointer is refused at compile time and the count
// follows the list when items are added. The enumerations below with a literal count don't have
// this help: their count has to be edited along with their items.
template <size_t N> constexpr UInt32 CountOf(const UInt32 (&)[N])
{
    return UInt32(N);
}

// The index of the first item equal to value, or the count when there is none.
template <size_t N> UInt32 IndexOf(const UInt32 (&items)[N], UInt32 value)
{
    for (size_t i = 0; i < N; ++i)
        if (items[i] == value)
            return UInt32(i);
    // The not-found result is one past the last item. Used as a default or current index it would
    // point outside the list, so the value looked for has to stay in the array.
    return UInt32(N);
}

// The container decides what a row's address must lead to: a word or a block of bytes for kONE, an
// SCapEnumValues for kENUM, an SCapArrayValues for kARRAY and an SCapRangeValues for kRANGE. The
// rows pass these different pointers through the same field, so the compiler won't notice a
// container paired with the wrong kind of variable.
constexpr UInt16 kONE = TWON_ONEVALUE;
constexpr UInt16 kENUM = TWON_ENUMERATION;
constexpr UInt16 kARRAY = TWON_ARRAY;
constexpr UInt16 kRANGE = TWON_RANGE;

// ---- One values of at most 4 bytes ----
UInt32 sDeviceOnLine = 1;
UInt32 sDuplex = 1;
UInt32 sFeederAlignment = 0;
UInt32 sFeederEnables = 0;
UInt32 sFeederLoaded = 1;
UInt32 sFeederOrder = 0;
UInt32 sIndicator = 1;
UInt32 sPaperDetectable = 0;
// With all bits set, this word reads as -1 in the row's TWTY_INT16, which in TWAIN means that the
// client takes as many images as there are. Its low 16 bits alone carry the same -1.
UInt32 sXferCount = UInt32(-1);
UInt32 sUiControllable = 1;
UInt32 sExposureTime = fx(0.0f);
UInt32 sFlushUsed = 0;
UInt32 sBitOder = 0;
UInt32 sCompression = 0;
// The row's type is TWTY_FIX32, so the number has to pass through fx. A bare 1.8 would be cut to
// the integer 1, whose bits are not the FIX32 for one.
UInt32 sGamma = fx(1.8f);
UInt32 sLampState = 1;
UInt32 sAutoBright = 1;
UInt32 sMaxFrames = 1;
UInt32 sMinimumWidth = fx(0.0f);
UInt32 sMinimumHeight = fx(0.0f);
UInt32 sPhysicalHeight = fx(0.0f);
UInt32 sPhysicalWidth = fx(0.0f);
UInt32 sPixelFlavor = 0;
UInt32 sPlanarChunky = 0;
UInt32 sFilterDescreen = 0;
UInt32 sFilterUnsharp = 1;
UInt32 sMultiScanMode = 0;
UInt32 sDoCalibration = 0;
UInt32 sHighSpeedIf = 0;
UInt32 sUseCustomGamma = 0;
UInt32 sCalibrationLess = 0;
UInt32 sMirror = 0;
UInt32 sUIOffMode = 0;
UInt32 sColorDocument = 0;
UInt32 sAutoToneAdjustment = 1;
UInt32 sAutoQuit = 0;
UInt32 sNegaPosi = 0;
UInt32 sSingleScanMode = 0;
UInt32 sStadProcessing = 0;
UInt32 sCalibEveryScan = 0;
UInt32 sWhiteFrame = 1;
// A plain integer, because its row is TWTY_UINT32. The resolutions of ICAP_XRESOLUTION and
// ICAP_YRESOLUTION are FIX32 words made by fx, so a value can't be copied between the two kinds
// without conversion.
UInt32 sMultiResolution = 400;
UInt32 sMultiDescreen = 0;
UInt32 sMoniter = 1;
UInt32 sApllyhighBit = 0;
UInt32 sTelltoFinishSound = 0;
UInt32 sSilentMode = 0;
UInt32 sInputResolution = 0;
UInt32 sThumbnail = 1;
UInt32 sFreeResolution = 300;
UInt32 sPrintResolution = 300;
UInt32 sScreenResolution = 150;
UInt32 sMECount = 100;
UInt32 sAutoGain = 1;
UInt32 sSavedAutoGain = 0;
UInt32 sLampOffCount = 12;
UInt32 sMultiFilmResolution = 400;
UInt32 sFAUFreeResolution = 1200;

// ---- Longer one values: the item's bytes ----
TW_FRAME sFrame = {};
// Room for the largest TWTY_STR255 item, a length byte and 255 characters. The array's name
// already gives the address of the first byte, so its row passes it without an ampersand, as the
// other byte blocks do.
UInt8 sCMProfileFileName[256] = {};
// The ids don't run in the order of these four variables: 0x8016 is top, 0x8017 left, 0x8018
// bottom and 0x8019 right. Code that steps through the ids as left, top, right, bottom would mix
// up the edges.
double sFrameTop = 0.0;
double sFrameLeft = 0.0;
double sFrameRight = 0.0;
double sFrameBottom = 0.0;
UInt8 sCMMInputBook[640] = {};
UInt8 sCMMOutput[640] = {};
// The size is that of a Mac OS FSSpec: 2 bytes of volume reference, 4 of directory id and a
// 64-byte name, 70 together. Both rows for 0x8026 point at this one block, so they start from the
// same bytes.
UInt8 sSoundFileSpec[70] = {};
UInt8 sTempSpec[70] = {};
// Left, top, right, bottom in pixels at 3200 dpi.
UInt32 sUnt32FAUScanFrame[4] = {9216, 3264, 17776, 33504};
UInt8 sCMMInputNega[640] = {};
UInt8 sCMMInputPosi[640] = {};

// ---- Arrays ----
const UInt32 sSupportedCapList[] = {
    CAP_AUTOFEED, CAP_DEVICEONLINE, CAP_CLEARPAGE, CAP_DUPLEXENABLED, CAP_DUPLEX,
    CAP_FEEDERALIGNMENT, CAP_FEEDERENABLED, CAP_FEEDERLOADED, CAP_FEEDERORDER, CAP_FEEDPAGE,
    CAP_REWINDPAGE, CAP_INDICATORS, CAP_PAPERDETECTABLE, CAP_EXTENDEDCAPS, CAP_SUPPORTEDCAPS,
    CAP_XFERCOUNT, CAP_UICONTROLLABLE, ICAP_BITDEPTH, ICAP_BITDEPTHREDUCTION, ICAP_CUSTHALFTONE,
    ICAP_EXPOSURETIME, ICAP_FLASHUSED, ICAP_BITORDER, ICAP_COMPRESSION, ICAP_FRAMES,
    ICAP_BRIGHTNESS, ICAP_CONTRAST, ICAP_GAMMA, ICAP_HIGHLIGHT, ICAP_SHADOW, ICAP_THRESHOLD,
    ICAP_IMAGEFILEFORMAT, ICAP_LAMPSTATE, ICAP_AUTOBRIGHT, ICAP_MAXFRAMES, ICAP_MINIMUMWIDTH,
    ICAP_MINIMUMHEIGHT, ICAP_ORIENTATION, ICAP_PHYSICALHEIGHT, ICAP_PHYSICALWIDTH,
    ICAP_PIXELFLAVOR, ICAP_PIXELTYPE, ICAP_PLANARCHUNKY, ICAP_SUPPORTEDSIZES, ICAP_UNITS,
    ICAP_XFERMECH, ICAP_XNATIVERESOLUTION, ICAP_YNATIVERESOLUTION, ICAP_XRESOLUTION,
    ICAP_YRESOLUTION, ICAP_XSCALING, ICAP_YSCALING,
    // The source takes the film light path: a client finds film here.
    ICAP_LIGHTPATH,
    0x83ED, 0x8417, 0x8418, 0x8414, 0x8415,
    0x8416, 0x8423, 0x841C, 0x841A, 0x841D, 0x841E, 0x841B, 0x8421, 0x8420, 0x8422};
// Filled once the table below is known: the listed ids a row answers.
SCapArrayValues sSuppotedCaps = {0, nullptr};
// Starts with no items and a null pointer, so a reader has to go by the count before it touches
// the items.
SCapArrayValues sExtendedCaps = {0, nullptr};
// The items are held as 32-bit words like those of the other lists, but the row gives their type
// as TWTY_UINT8. A number above 255 would not fit the element the client receives.
const UInt32 sCustHalftoneList[] = {0, 32, 64, 128, 192, 224, 255};
SCapArrayValues sCustHalftone = {CountOf(sCustHalftoneList), sCustHalftoneList};

// ---- Enumerations: count, default index, current index, items ----
const UInt32 kBitDepths[] = {1, 8, 16};
// The second and third numbers are positions in the item list, not values: index 1 picks 8 out of
// 1, 8 and 16. Putting the depth itself there would point far past the three items.
SCapEnumValues sBitDepth = {3, 1, 1, kBitDepths};
// A list of one item leaves nothing to choose: count 1, with default and current index both 0.
const UInt32 kZero[] = {0};
SCapEnumValues sBitDepthReduction = {1, 0, 0, kZero};
const UInt32 kPict[] = {TWFF_PICT};
SCapEnumValues sImageFileFormat = {1, 0, 0, kPict};
const UInt32 kLightPaths[] = {TWLP_REFLECTIVE, TWLP_TRANSMISSIVE};
SCapEnumValues sFAUMode = {2, 0, 0, kLightPaths};
// Shared by sOrientation, sVora1, sVora2, sRemoveDust and sFilmType. Adding or reordering an item
// here changes what the indices of all five select, and their literal count of 4 would no longer
// match.
const UInt32 kZeroToThree[] = {0, 1, 2, 3};
SCapEnumValues sOrientation = {4, 0, 0, kZeroToThree};
const UInt32 kPixelTypes[] = {TWPT_BW, TWPT_GRAY, TWPT_RGB};
// Index 2 starts the source in RGB. Together with the 8 that sBitDepth selects, the first state is
// colour at 8 bits; a change to one default should be weighed against the other.
SCapEnumValues sPixelType = {3, 2, 2, kPixelTypes};
// TWSS codes as the client sees them; 16 and 14 appear twice.
const UInt32 sSupportedSizeList[] = {53, 7, 5, 16, 14, 16, 14, 13, 22, 24, 25, 2, 1, 3, 0, 4, 6, 11};
// Looks up the position of size code 0, TWAIN's code for no fixed size, in place of a hand-counted
// index. In the present list of 18 items it is index 14, and it follows when items are inserted
// before it. For a code that appears twice, such as 16, the lookup would give the first place,
// index 3.
SCapEnumValues sSupportedSize = {CountOf(sSupportedSizeList), IndexOf(sSupportedSizeList, 0),
                                 IndexOf(sSupportedSizeList, 0), sSupportedSizeList};
const UInt32 kUnits[] = {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS};
SCapEnumValues sUnits = {3, 0, 0, kUnits};
// Every transfer the source serves; memory by default.
const UInt32 kXferMechs[] = {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY};
SCapEnumValues sXferMech = {3, 2, 2, kXferMechs};
// These words come from fx and are therefore filled at load, whereas the structures below only
// take the array's address. They are correct as soon as the array has been initialised, whatever
// the moment they themselves are set.
const UInt32 kNativeResolutions[] = {fx(67), fx(200), fx(400), fx(800), fx(1600), fx(3200)};
// Index 4 selects 1600 dpi. The horizontal and vertical capabilities share the items but have
// separate structures, so the current index of one can differ from that of the other.
SCapEnumValues sXNativeResolution = {6, 4, 4, kNativeResolutions};
SCapEnumValues sYNativeResolution = {6, 4, 4, kNativeResolutions};
const UInt32 kZeroToTwo[] = {0, 1, 2};
SCapEnumValues sColorMatching = {3, 0, 0, kZeroToTwo};
SCapEnumValues sVora1 = {4, 0, 0, kZeroToThree};
SCapEnumValues sVora2 = {4, 0, 0, kZeroToThree};
SCapEnumValues sAutoMode = {3, 0, 0, kZeroToTwo};
const UInt32 kZeroToSix[] = {0, 1, 2, 3, 4, 5, 6};
SCapEnumValues sFilmMode = {7, 0, 0, kZeroToSix};
// The items run downwards, so index 3 stands for value 0. sDeroD, sVuvuR and sBackLight therefore
// start at 0, although their initialisers show 3.
const UInt32 kThreeToZero[] = {3, 2, 1, 0};
SCapEnumValues sDeroD = {4, 3, 3, kThreeToZero};
SCapEnumValues sVuvuR = {4, 3, 3, kThreeToZero};
// The values skip 4, so index and value agree only up to 3: index 4 holds the value 5. Code that
// takes the index for the mode would go wrong on the last item.
const UInt32 kColorModes[] = {0, 1, 2, 3, 5};
SCapEnumValues sColorMode = {5, 3, 3, kColorModes};
SCapEnumValues sPreviewType = {3, 1, 1, kZeroToTwo};
// The items here run upwards, so index 3 is the value 3, which is off for this capability. With
// the descending list the same index would give 0 and start the source with dust removal on.
SCapEnumValues sRemoveDust = {4, 3, 3, kZeroToThree};
SCapEnumValues sColorSetting = {3, 0, 0, kZeroToTwo};
const UInt32 kTrueFalse[] = {1, 0};
// The list has true first, so index 1 means false. The index is the opposite of the flag it
// selects, and the mode starts switched off.
SCapEnumValues sHighQualityMode = {2, 1, 1, kTrueFalse};
SCapEnumValues sTempColorSetting = {3, 0, 0, kZeroToTwo};
// Uses the same unit items as sUnits but has its own indices, so 0x8023 and ICAP_UNITS are two
// separate settings that both start at inches.
SCapEnumValues sCustomUnits = {3, 0, 0, kUnits};
SCapEnumValues sTempGBW_ColorSetting = {3, 0, 0, kZeroToTwo};
SCapEnumValues sPreviewCropType = {3, 0, 0, kZeroToTwo};
SCapEnumValues sThumbnailSizeType = {3, 1, 1, kZeroToTwo};
SCapEnumValues sBackLight = {4, 3, 3, kThreeToZero};
SCapEnumValues sFilmType = {4, 0, 0, kZeroToThree};
const UInt32 kZeroToSeven[] = {0, 1, 2, 3, 4, 5, 6, 7};
SCapEnumValues sFilmSize = {8, 0, 0, kZeroToSeven};
SCapEnumValues sColorRefMode = {5, 3, 3, kColorModes};
SCapEnumValues sColorColorMode = {5, 3, 3, kColorModes};
// Starts at index 1, value 1, while sColorRefMode and sColorColorMode start at index 3, value 3,
// from the same list. The three remember their modes separately.
SCapEnumValues sColorMonoMode = {5, 1, 1, kColorModes};

// ---- Ranges: maximum, minimum, step, default, current ----
SCapRangeValues sBrightness = {fx(1000), fx(-1000), fx(1), fx(0), fx(0)};
// The maximum stands before the minimum in these initialisers. Swapping them still compiles, since
// the five fields are plain words, but gives a range whose ends are reversed.
SCapRangeValues sContrast = {fx(1000), fx(-1000), fx(1), fx(0), fx(0)};
// Highlight starts at the top of its range and the shadow below at the bottom, so the two defaults
// together span the full 0 to 255.
SCapRangeValues sHighLight = {fx(255), fx(0), fx(1), fx(255), fx(255)};
SCapRangeValues sShadow = {fx(255), fx(0), fx(1), fx(0), fx(0)};
SCapRangeValues sThreshold = {fx(255), fx(0), fx(1), fx(72), fx(72)};
SCapRangeValues sXResolution = {fx(9600), fx(25), fx(1), fx(75), fx(75)};
SCapRangeValues sYResolution = {fx(9600), fx(25), fx(1), fx(75), fx(75)};
SCapRangeValues sXScaling = {fx(4), fx(0.25f), fx(1), fx(1), fx(1)};
SCapRangeValues sYScaling = {fx(4), fx(0.25f), fx(1), fx(1), fx(1)};
// Plain integers, as the row's type is TWTY_UINT32: 400 down to 25 with 100 as default is the span
// of sXScaling, 4 down to 0.25 with default 1, times a hundred.
SCapRangeValues sScale = {400, 25, 1, 100, 100};

// Names for the fifth field of a row. The flag is separate from the handler: a fixed row may still
// have one, as 0x8423 does, and a free row may have none.
constexpr UInt8 kFixed = 1;
constexpr UInt8 kFree = 0;

} // namespace

// clang-format off
const SMakeCapParam sCapDesc[] = {
    {CAP_DEVICEONLINE, kONE, TWTY_BOOL, &sDeviceOnLine, kFixed, nullptr},
    {CAP_DUPLEX, kONE, TWTY_UINT16, &sDuplex, kFixed, nullptr},
    {CAP_FEEDERALIGNMENT, kONE, TWTY_UINT16, &sFeederAlignment, kFixed, nullptr},
    {CAP_FEEDERENABLED, kONE, TWTY_BOOL, &sFeederEnables, kFree, HandleDoseNotSupport},
    {CAP_FEEDERLOADED, kONE, TWTY_BOOL, &sFeederLoaded, kFixed, nullptr},
    {CAP_FEEDERORDER, kONE, TWTY_UINT16, &sFeederOrder, kFixed, nullptr},
    {CAP_INDICATORS, kONE, TWTY_BOOL, &sIndicator, kFree, nullptr},
    {CAP_PAPERDETECTABLE, kONE, TWTY_BOOL, &sPaperDetectable, kFixed, nullptr},
    {CAP_EXTENDEDCAPS, kARRAY, TWTY_UINT16, &sExtendedCaps, kFree, nullptr},
    {CAP_SUPPORTEDCAPS, kARRAY, TWTY_UINT16, &sSuppotedCaps, kFree, nullptr},
    {CAP_XFERCOUNT, kONE, TWTY_INT16, &sXferCount, kFree, HandleXferCount},
    {CAP_UICONTROLLABLE, kONE, TWTY_BOOL, &sUiControllable, kFree, nullptr},
    {ICAP_BITDEPTH, kENUM, TWTY_UINT16, &sBitDepth, kFree, HandleBitDepth},
    {ICAP_BITDEPTHREDUCTION, kENUM, TWTY_UINT16, &sBitDepthReduction, kFree, nullptr},
    {ICAP_CUSTHALFTONE, kARRAY, TWTY_UINT8, &sCustHalftone, kFree, nullptr},
    {ICAP_EXPOSURETIME, kONE, TWTY_FIX32, &sExposureTime, kFree, nullptr},
    {ICAP_FLASHUSED, kONE, TWTY_BOOL, &sFlushUsed, kFree, nullptr},
    {ICAP_BITORDER, kONE, TWTY_UINT16, &sBitOder, kFree, nullptr},
    {ICAP_COMPRESSION, kONE, TWTY_UINT16, &sCompression, kFree, nullptr},
    {ICAP_FRAMES, kONE, TWTY_FRAME, &sFrame, kFree, HandleFrames},
    {ICAP_BRIGHTNESS, kRANGE, TWTY_FIX32, &sBrightness, kFree, nullptr},
    {ICAP_CONTRAST, kRANGE, TWTY_FIX32, &sContrast, kFree, nullptr},
    {ICAP_GAMMA, kONE, TWTY_FIX32, &sGamma, kFree, nullptr},
    {ICAP_HIGHLIGHT, kRANGE, TWTY_FIX32, &sHighLight, kFree, nullptr},
    {ICAP_SHADOW, kRANGE, TWTY_FIX32, &sShadow, kFree, nullptr},
    {ICAP_THRESHOLD, kRANGE, TWTY_FIX32, &sThreshold, kFree, nullptr},
    {ICAP_IMAGEFILEFORMAT, kENUM, TWTY_UINT16, &sImageFileFormat, kFree, nullptr},
    {ICAP_LAMPSTATE, kONE, TWTY_BOOL, &sLampState, kFree, nullptr},
    {ICAP_LIGHTPATH, kENUM, TWTY_UINT16, &sFAUMode, kFree, HandleLightPath},
    // The negative-film flag.
    {ICAP_AUTOBRIGHT, kONE, TWTY_BOOL, &sAutoBright, kFree, nullptr},
    {ICAP_MAXFRAMES, kONE, TWTY_UINT16, &sMaxFrames, kFree, nullptr},
    {ICAP_MINIMUMWIDTH, kONE, TWTY_FIX32, &sMinimumWidth, kFixed, nullptr},
    {ICAP_MINIMUMHEIGHT, kONE, TWTY_FIX32, &sMinimumHeight, kFixed, nullptr},
    {ICAP_ORIENTATION, kENUM, TWTY_UINT16, &sOrientation, kFree, nullptr},
    {ICAP_PHYSICALHEIGHT, kONE, TWTY_FIX32, &sPhysicalHeight, kFree, HandlePhysicalHeight},
    {ICAP_PHYSICALWIDTH, kONE, TWTY_FIX32, &sPhysicalWidth, kFree, HandlePhysicalWidth},
    {ICAP_PIXELFLAVOR, kONE, TWTY_UINT16, &sPixelFlavor, kFree, nullptr},
    {ICAP_PIXELTYPE, kENUM, TWTY_UINT16, &sPixelType, kFree, HandlePixelType},
    {ICAP_PLANARCHUNKY, kONE, TWTY_UINT16, &sPlanarChunky, kFree, nullptr},
    {ICAP_SUPPORTEDSIZES, kENUM, TWTY_UINT16, &sSupportedSize, kFree, nullptr},
    {ICAP_UNITS, kENUM, TWTY_UINT16, &sUnits, kFree, nullptr},
    {ICAP_XFERMECH, kENUM, TWTY_UINT16, &sXferMech, kFree, nullptr},
    {ICAP_XNATIVERESOLUTION, kENUM, TWTY_FIX32, &sXNativeResolution, kFree, nullptr},
    {ICAP_YNATIVERESOLUTION, kENUM, TWTY_FIX32, &sYNativeResolution, kFree, nullptr},
    {ICAP_XRESOLUTION, kRANGE, TWTY_FIX32, &sXResolution, kFree, HandleResolution},
    {ICAP_YRESOLUTION, kRANGE, TWTY_FIX32, &sYResolution, kFree, HandleResolution},
    {ICAP_XSCALING, kRANGE, TWTY_FIX32, &sXScaling, kFree, nullptr},
    {ICAP_YSCALING, kRANGE, TWTY_FIX32, &sYScaling, kFree, nullptr},
    {0x83ED, kENUM, TWTY_UINT16, &sColorMatching, kFree, HandleColorMatching},
    {0x8417, kONE, TWTY_BOOL, &sFilterDescreen, kFree, nullptr},
    {0x8418, kONE, TWTY_BOOL, &sFilterUnsharp, kFree, nullptr},
    {0x8414, kONE, TWTY_BOOL, &sMultiScanMode, kFree, nullptr},
    // The infrared dust removal of a colour film scan (0 off, 1 light, 2 standard, 3 strong). It
    // scans at 400, 800, 1600 or 3200 dpi only: a resolution between them is scanned at the next
    // above and scaled (2400 dpi is a 3200 dpi scan); grey film has no infrared picture.
    {0x8415, kENUM, TWTY_UINT16, &sVora1, kFree, HandleVora1},
    {0x8416, kENUM, TWTY_UINT16, &sVora2, kFree, HandleVora2},
    {0x8423, kONE, TWTY_STR255, sCMProfileFileName, kFixed, HandleCMProfileFileName},
    {0x841C, kENUM, TWTY_UINT32, &sAutoMode, kFree, nullptr},
    {0x841A, kENUM, TWTY_UINT16, &sFilmMode, kFree, HandleFilmMode},
    {0x841D, kENUM, TWTY_UINT16, &sDeroD, kFree, nullptr},
    {0x841E, kENUM, TWTY_UINT16, &sVuvuR, kFree, nullptr},
    {0x841B, kONE, TWTY_BOOL, &sDoCalibration, kFree, HandleDoCalibration},
    {0x8421, kONE, TWTY_UINT16, &sHighSpeedIf, kFree, HandleHighSpeedIf},
    {0x8420, kONE, TWTY_BOOL, &sUseCustomGamma, kFree, nullptr},
    {0x8422, kONE, TWTY_BOOL, &sCalibrationLess, kFree, HandleCalibrationLess},
    {0x8002, kONE, TWTY_BOOL, &sMirror, kFixed, nullptr},
    // The scan area in pixels at the current resolution.
    {0x8016, kONE, kTwTypeDouble, &sFrameTop, kFixed, nullptr},
    {0x8017, kONE, kTwTypeDouble, &sFrameLeft, kFixed, nullptr},
    {0x8019, kONE, kTwTypeDouble, &sFrameRight, kFixed, nullptr},
    {0x8018, kONE, kTwTypeDouble, &sFrameBottom, kFixed, nullptr},
    {0x8001, kENUM, TWTY_UINT32, &sColorMode, kFixed, nullptr},
    {0x800A, kONE, TWTY_BOOL, &sUIOffMode, kFixed, nullptr},
    {0x800E, kONE, TWTY_BOOL, &sColorDocument, kFixed, nullptr},
    {0x800F, kENUM, TWTY_UINT16, &sPreviewType, kFixed, nullptr},
    {0x8010, kONE, TWTY_BOOL, &sAutoToneAdjustment, kFixed, nullptr},
    {0x8011, kONE, TWTY_BOOL, &sAutoQuit, kFixed, nullptr},
    // Dust removal level, 3 meaning off.
    {0x8012, kENUM, TWTY_UINT16, &sRemoveDust, kFixed, nullptr},
    {0x8013, kENUM, TWTY_UINT16, &sColorSetting, kFixed, nullptr},
    {0x8014, kONE, TWTY_BOOL, &sNegaPosi, kFixed, nullptr},
    {0x8015, kONE, TWTY_BOOL, &sSingleScanMode, kFixed, nullptr},
    {0x801A, kONE, TWTY_BOOL, &sStadProcessing, kFixed, nullptr},
    {0x801C, kRANGE, TWTY_UINT32, &sScale, kFixed, nullptr},
    {0x801B, kONE, TWTY_BOOL, &sCalibEveryScan, kFixed, nullptr},
    {0x801E, kONE, TWTY_BOOL, &sWhiteFrame, kFixed, nullptr},
    {0x801F, kENUM, TWTY_BOOL, &sHighQualityMode, kFixed, nullptr},
    {0x8020, kENUM, TWTY_UINT16, &sTempColorSetting, kFixed, nullptr},
    {0x8021, kONE, TWTY_UINT32, &sMultiResolution, kFixed, nullptr},
    {0x8022, kONE, TWTY_BOOL, &sMultiDescreen, kFixed, nullptr},
    {0x8023, kENUM, TWTY_UINT16, &sCustomUnits, kFixed, nullptr},
    {0x802C, kONE, TWTY_BOOL, &sMoniter, kFixed, nullptr},
    {0x802D, kONE, kTwTypeProfileInfo, sCMMInputBook, kFixed, nullptr},
    {0x802E, kONE, kTwTypeProfileInfo, sCMMOutput, kFixed, nullptr},
    {0x802F, kENUM, TWTY_UINT16, &sTempGBW_ColorSetting, kFixed, nullptr},
    {0x8025, kONE, TWTY_BOOL, &sApllyhighBit, kFixed, nullptr},
    {0x8026, kONE, kTwTypeFSSpec, sSoundFileSpec, kFixed, nullptr},
    {0x8027, kONE, TWTY_BOOL, &sTelltoFinishSound, kFixed, nullptr},
    {0x8028, kONE, kTwTypeFSSpec, sTempSpec, kFixed, nullptr},
    {0x8032, kENUM, TWTY_UINT16, &sPreviewCropType, kFixed, nullptr},
    {0x8033, kONE, TWTY_BOOL, &sSilentMode, kFixed, nullptr},
    {0x8084, kONE, TWTY_UINT32, &sInputResolution, kFixed, nullptr},
    {0x806D, kONE, TWTY_BOOL, &sThumbnail, kFixed, nullptr},
    {0x8085, kENUM, TWTY_UINT16, &sThumbnailSizeType, kFixed, nullptr},
    {0x8087, kONE, TWTY_UINT32, &sFreeResolution, kFixed, nullptr},
    {0x8089, kONE, TWTY_UINT32, &sPrintResolution, kFixed, nullptr},
    {0x808A, kONE, TWTY_UINT32, &sScreenResolution, kFixed, nullptr},
    {0x8424, kENUM, TWTY_UINT16, &sBackLight, kFree, nullptr},
    // Film type: 0 and 2 negatives, 1 and 3 positives.
    {0x8067, kENUM, TWTY_UINT16, &sFilmType, kFixed, nullptr},
    {0x8068, kENUM, TWTY_UINT16, &sFilmSize, kFixed, nullptr},
    {0x807C, kONE, TWTY_UINT32, &sMECount, kFixed, nullptr},
    {0x8069, kONE, TWTY_UINT32, &sAutoGain, kFixed, nullptr},
    {0x806A, kONE, TWTY_BOOL, &sSavedAutoGain, kFixed, nullptr},
    {0x806C, kONE, TWTY_UINT32, &sLampOffCount, kFixed, nullptr},
    {0x8075, kENUM, TWTY_UINT32, &sColorRefMode, kFixed, nullptr},
    {0x8076, kENUM, TWTY_UINT32, &sColorColorMode, kFixed, nullptr},
    {0x8077, kENUM, TWTY_UINT32, &sColorMonoMode, kFixed, nullptr},
    // A second row for the end-of-scan sound; lookups by id find the first.
    {0x8026, kONE, kTwTypeFSSpec, sSoundFileSpec, kFixed, nullptr},
    {0x8080, kONE, kTwTypeRect32, sUnt32FAUScanFrame, kFixed, nullptr},
    {0x807F, kONE, TWTY_UINT32, &sMultiFilmResolution, kFixed, nullptr},
    {0x8081, kONE, kTwTypeProfileInfo, sCMMInputNega, kFixed, nullptr},
    {0x8082, kONE, kTwTypeProfileInfo, sCMMInputPosi, kFixed, nullptr},
    {0x8088, kONE, TWTY_UINT32, &sFAUFreeResolution, kFixed, nullptr},
};
// clang-format on

const UInt32 sNumOfCapDesc = UInt32(std::size(sCapDesc));

namespace {

// A client that reads the supported list asks each capability in it: the list names only the
// ids the table holds a row for (a feeder's capabilities have none on this flatbed).
[[maybe_unused]] const bool sSupportedCapsFilled = [] {
    // Static because sSuppotedCaps keeps a pointer into the vector after this function returns; a
    // local one would leave that pointer dangling.
    static std::vector<UInt32> answered;
    for (UInt32 id : sSupportedCapList)
        if (std::any_of(std::begin(sCapDesc), std::end(sCapDesc),
                        [id](const SMakeCapParam& row) { return row.id == id; }))
            answered.push_back(id);
    // The address is taken after the loop, since push_back may move the items to new storage. The
    // five listed ids that have no row, CAP_AUTOFEED, CAP_CLEARPAGE, CAP_DUPLEXENABLED,
    // CAP_FEEDPAGE and CAP_REWINDPAGE, are left out, and the others keep their listed order.
    sSuppotedCaps = {UInt32(answered.size()), answered.data()};
    return true;
}();

} // namespace
