// The preferences record: what the preferences window shows and edits, filled from the
// capability store by the advanced page's image block (cleared first) and handed back with
// 'APre' when the user confirms.
#pragma once

#include "framework/image/ColorProfiles.h"
#include "platform/core/MacTypes.h"
#include "platform/files/MacFiles.h"

struct SPrefsData {
    UInt8 film;                 // the light path is transmissive
    UInt32 filmType;            // 0x8067
    UInt32 colorMode;           // 0x8001, an EColorMode
    UInt8 colorDocument;        // 0x800E
    UInt32 previewType;         // 0x800F: 0 automatic, 1 colour, 2 none
    UInt8 autoToneAdjustment;   // 0x8010
    UInt8 autoQuit;             // 0x8011
    UInt32 previewCropType;     // 0x8032: 0 automatic, 1 crop, 2 none
    UInt8 whiteFrame;           // 0x801E, passed through
    UInt32 lampOffCount;        // 0x806C: minutes, 4 to 56 in steps of 4
    FSSpec tempFolder;          // 0x8028, checked by the source controller first
    UInt8 hasLampOffTimer;      // device-type kind 1
    UInt8 filmUnitEnabled;      // passed through
    UInt8 applyHighBit;         // 0x8025 where kind 4 is set
    UInt32 closeResult;         // written by the window: bit 1 confirmed
    UInt8 playSoundAtFinish;    // 0x8027
    FSSpec soundFile;           // 0x8026
    UInt8 hasHighBitOption;     // device-type kind 4, cleared while zoomed on film
    UInt8 hasSilentMode;        // device-type kind 5
    UInt32 colorSetting;        // 0x8013, an EColorSetting 0..2
    UInt8 monitorProfile;       // 0x802C
    SCMMProfInfo sourceProfile; // 0x8081/0x8082 on film, else 0x802D
    SCMMProfInfo targetProfile; // 0x802E
    UInt8 filmZoom;             // film, thumbnails off and the preview zoomed in
    UInt8 derodEnabled;         // 0x841D, passed through
    UInt8 silentMode;           // 0x8033 where kind 5 is set
    UInt32 thumbnailSize;       // 0x8085: 0 big, 1 medium, 2 small
};

// closeResult: the user confirmed with OK.
inline constexpr UInt32 kPrefsConfirmed = 1u << 1;
