// The names around tone files: the texts of their dialogs, the proposed name, the base name a
// save dialog selects, and which files the open dialog shows.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/ui/Controls.h"

// STR# 16025: the dialogs' titles, the proposed names' suffixes and the kinds' names.
inline constexpr SInt16 kToneFileStrings = 16025;
enum : SInt16 {
    kToneOpenTitle = 1,
    kToneSaveTitle = 2,
    kToneColorSuffix = 3,
    kToneGraySuffix = 4,
    kToneColorKindName = 5,
    kToneGrayKindName = 6,
};
// STR# 16062 item 1: the base of the proposed name.
inline constexpr SInt16 kSettingsNameStrings = 16062;
inline constexpr SInt16 kSettingsBaseName = 1;

inline constexpr const char* kColorToneFileExtension = "adc";
inline constexpr const char* kGrayToneFileExtension = "adg";

// base followed by suffix, cut at 255 characters.
void ComposeToneFileName(ConstStr255Param inBase, ConstStr255Param inSuffix, Str255 outName);

// The part of a name typing replaces: up to its last '.', the whole name when the '.' is its last
// character, and the whole name (to 32768) without one.
ControlEditTextSelectionRec ToneFileBaseSelection(ConstStr255Param inName);

// A file is shown when its type is the wanted one, or when the text after the last '.' of its
// name is the wanted extension exactly (case counts).
bool IsToneFileShown(OSType inType, ConstStr255Param inName, OSType inWantedType, const char* inWantedExtension);
