// The window's record in the settings file ('uInf' 0): its layout and the user's last choices,
// 1068 bytes. Host order in memory; on disk the fields named in SwapUiInfoFields are
// big-endian (the light path and film type stay in host order, and are never read back).
#pragma once

#include "framework/ui/main/AspectStatus.h"
#include "framework/ui/pages/SToneInfo.h"
#include "platform/core/MacTypes.h"

#include <cstddef>

inline constexpr UInt32 kUiInfoVersion = 178;
inline constexpr int kUiToneWindowSlots = 6;
inline constexpr int kUiSectionCount = 3;
inline constexpr SInt16 kInfoWindowNotPlaced = -30000;

// Packed: a record may sit at any even address, so its fields are reached through their bytes
// (UiToneInfo, SetUiToneInfo) where a reference would need their own alignment.
#pragma pack(push, 2)
// A file's FSSpec as the record stores it: the directory id at an offset of 2.
struct SUiFileSpec {
    SInt16 vRefNum;
    SInt32 parID;
    UInt8 name[64];  // a length byte and at most 63 characters
};

struct SUiAspectEntry {
    UInt8 keep;
    UInt8 reserved[3];
    double rotatedRatio;
    double ratio;
};

struct SUiInfo {
    UInt32 version;
    UInt32 pageMode;             // 0 simple, else advanced
    UInt32 rulers;
    SInt16 bounds[4];            // the window's global bounds: top, left, bottom, right
    double crop[4];              // the preview view's crop: top, left, bottom, right
    SUiFileSpec toneFile;        // the last tone file
    UInt8 reserved1[2];
    UInt32 savedScale;           // the second percentage high, the first low
    UInt32 lightPath;            // host order
    UInt32 filmType;             // host order
    UInt32 capsCrop[4];          // the film frame detection's area: top, left, bottom, right
    UInt32 removeDust[3];        // per image-source slot
    UInt32 deroD[3];
    UInt32 vuvuR[3];
    UInt32 backLight[3];
    UInt32 purposeIDs[2];
    UInt32 outputSizeIDs[2];
    UInt32 swapItemID;
    UInt8 swapMode;
    UInt8 reserved2[3];
    UInt8 previewTypeTwo;        // the preview-type capability was 2
    UInt8 reserved3[3];
    SUiAspectEntry aspect[kAspectEntryCount];
    SToneInfo tone;
    SInt32 tonePositions[kUiToneWindowSlots][2];  // left, top
    UInt8 briContExpanded;
    UInt8 gammaExpanded;
    UInt16 sectionExpanded[kUiSectionCount];      // 'Vie3', 'Vie4', 'Vie5'
    UInt8 toneVisible[kUiToneWindowSlots];
    UInt8 infoOnTop;
    UInt8 reserved4;
    SInt16 infoPosition[2];      // left, top
    UInt8 locale[64];
};
#pragma pack(pop)

static_assert(sizeof(SUiFileSpec) == 70 && sizeof(SUiAspectEntry) == kAspectEntrySize);
static_assert(sizeof(SUiInfo) == kUiInfoSize);
static_assert(offsetof(SUiInfo, bounds) == 12 && offsetof(SUiInfo, crop) == 20 && offsetof(SUiInfo, toneFile) == 52 &&
              offsetof(SUiInfo, savedScale) == 124 && offsetof(SUiInfo, lightPath) == 128 &&
              offsetof(SUiInfo, capsCrop) == 136 && offsetof(SUiInfo, removeDust) == 152 &&
              offsetof(SUiInfo, deroD) == 164 && offsetof(SUiInfo, vuvuR) == 176 && offsetof(SUiInfo, backLight) == 188 &&
              offsetof(SUiInfo, purposeIDs) == 200 && offsetof(SUiInfo, outputSizeIDs) == 208 &&
              offsetof(SUiInfo, swapItemID) == 216 && offsetof(SUiInfo, swapMode) == 220 &&
              offsetof(SUiInfo, previewTypeTwo) == 224 && offsetof(SUiInfo, aspect) == kAspectEntriesOffset &&
              offsetof(SUiInfo, tone) == 488 && offsetof(SUiInfo, tonePositions) == 936 &&
              offsetof(SUiInfo, briContExpanded) == 984 && offsetof(SUiInfo, sectionExpanded) == 986 &&
              offsetof(SUiInfo, toneVisible) == 992 && offsetof(SUiInfo, infoOnTop) == 998 &&
              offsetof(SUiInfo, infoPosition) == 1000 && offsetof(SUiInfo, locale) == 1004);

// Which optional fields a record's swap covers: the tone windows and sections that exist.
struct SUiInfoPresence {
    bool toneWindows[kUiToneWindowSlots] = {true, true, true, true, true, true};
    bool sections[kUiSectionCount] = {true, true, true};
};

// The tone record inside, copied out and in.
SToneInfo UiToneInfo(const SUiInfo& inInfo);
void SetUiToneInfo(SUiInfo& ioInfo, const SToneInfo& inTone);

// The record between host and disk order, in place (the same call both ways).
void SwapUiInfoFields(SUiInfo& ioInfo, const SUiInfoPresence& inPresent = SUiInfoPresence());

// Whether a host-order record can be applied: version 178, a tone file name of at most 63
// characters, window bounds of a real size on the screen's coordinates, the locale's length
// within its field. (Its tone record is checked when it is applied.)
bool IsUiInfoSound(const SUiInfo& inInfo);

// A 'uInf' 0 resource's bytes as a host-order record; false (outInfo untouched) for any other
// size than 1068 or a record that is not sound.
bool UiInfoFromResource(const UInt8* inBytes, size_t inSize, SUiInfo& outInfo,
                        const SUiInfoPresence& inPresent = SUiInfoPresence());
