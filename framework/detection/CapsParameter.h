// The frame-detection settings: one global record, `param`, filled from the parameter file by
// CAPS2_Initialize (CapsParameterFile.h) and read by every detector. It is zero when the
// framework is loaded; the reader never clears it, so a key a later file leaves out keeps the
// value an earlier file gave.
#pragma once

#include "framework/detection/CapsTypes.h"

#include <cstdint>

namespace caps {

inline constexpr int kDebugEntries = 60;
inline constexpr int kMountEntries = 12;
inline constexpr int kSleeveEntries = 20;
inline constexpr int kBlowneEntries = 20;
inline constexpr int kFilmGuideMaps = 4;
inline constexpr int kFilmGuideMapBytes = 4096;

// Holder templates, in the order of their keys.
enum FilmGuideTemplate : int {
    kGuideSleeve135 = 0,
    kGuideMount135 = 1,
    kGuideSleeve120 = 2,
    kGuideLarge = 3,
};

// Fields in the order of the record; the key that fills each is in CapsParameterKeys.cpp.
struct CapsParameter {
    int32_t Debug_flag;
    CapsRect DebugRect[kDebugEntries];
    int32_t DebugType1[kDebugEntries];
    int32_t DebugType3[kDebugEntries];
    int32_t DebugNumber;
    int32_t Scanner;
    int32_t Exposure;
    int32_t FilmGuideNumber;
    uint8_t FilmGuideMap[kFilmGuideMaps][kFilmGuideMapBytes]; // run lengths of the templates
    CapsRect FilmGuideRectNo;
    CapsRect FilmGuideRect;
    CapsRect FilmGuide2Rect;
    int32_t FilmGuideTHNo;
    int32_t FilmGuideTH;
    int32_t FilmGuide2TH;
    int32_t MountNumber;
    CapsRect Mount[kMountEntries]; // the centre of each slot in left, top
    int32_t MountFAULuminance;
    SnakesParameter MountSleeveSnakes;
    int32_t MountLengthX; // half width and half height of a mount window
    int32_t MountLengthY;
    int32_t SleeveNumber;
    CapsRect Sleeve[kSleeveEntries]; // strip areas of the 35 mm holder
    int32_t BlowneNumber;
    CapsRect Blowne[kBlowneEntries]; // strip areas of the 120 holder
    CapsRect Film4X5;
    CapsRect Blowne4X5SET;
    DividerParameter NegDividerParam;
    DividerParameter PosDividerParam;
    FilmLength Sleeve35Full;
    FilmLength Sleeve35Half;
    FilmLength Blowne45;
    FilmLength Blowne60;
    FilmLength Blowne70;
    FilmLength Blowne80;
    FilmLength Blowne90;
    FilmLength Blowne120;
    FilmLength Film4X5Length;
    PanoramaParameter NegaSleeveSnakesPano;
    int32_t EstimateNPR;
    int32_t EstimateNPG;
    int32_t EstimateNPB;
    int32_t EstimateWidth;
    int32_t EstimateLength;
    int32_t DetectLength;
    int32_t DetectLuminance;
    int32_t DetectDiff[2]; // index 0 positive readings, 1 negative readings
    int32_t DetectMin[2];
    double DetectRatio1[2];
    double DetectRatio2[2];
    double DetectRatio3[2];
    SnakesParameter NegaSleeveSnakes;
    SnakesParameter PosiSleeveSnakes;
    SnakesParameter BlowneNegSleeveSnakes;
    SnakesParameter BlownePosSleeveSnakes;
    double SleeveFilmguideMaxDiff;
    int32_t SleeveFilmguideYadjust;
    int32_t SleeveFilmguideXadjust;
    int32_t SleeveFilmguideLuminanceX;
    int32_t SleeveFilmguideLuminanceY;
    int32_t SleeveFilmguideRangeX;
    int32_t SleeveFilmguideRangeY;
    int32_t SleeveFilmguideBottom;
    double SleeveFilmguideRatio;
    int32_t SleeveFilmGuideBlackMylar;
    uint8_t SleeveTopShifted; // set by the strip-area detection, never by the reader
};

extern CapsParameter param;

} // namespace caps
