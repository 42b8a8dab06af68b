// The saved-settings record: the fields of the settings file's data fork, each the raw current
// value of one capability, big-endian in the file and host order in memory between the swap and
// the load. The base controller's part is bytes 0 to 1659, the film controller's 1660 to 2995.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstddef>

inline constexpr UInt32 kSettingsSignature = 'SCDT';
inline constexpr UInt32 kSettingsVersion = 16;
inline constexpr UInt32 kSettingsBaseSize = 1660;
inline constexpr UInt32 kSettingsFilmSize = 2996;
inline constexpr UInt32 kSettingsFilmMarkOffset = 1660;
inline constexpr SInt32 kSettingsFilmMark = -255;
inline constexpr UInt32 kProfileRecordSize = 640;
inline constexpr UInt32 kFSSpecRecordSize = 70;

// How a field is stored.
enum class ESettingsField : UInt8 {
    kWord,     // 32-bit value
    kFix32,    // TW_FIX32: whole part, then fraction, each 16 bits
    kFSSpec,   // volume i16, parent i32, 64-byte name
    kProfile,  // SCMMProfInfo: name, description, 128-byte header
};

struct SSettingsField {
    UInt32 offset;
    UInt32 capability;
    ESettingsField kind;
};

// The base part's fields (after the signature and the version) and the film part's (after its
// mark).
extern const SSettingsField sBaseSettingsFields[];
extern const size_t sNumOfBaseSettingsFields;
extern const SSettingsField sFilmSettingsFields[];
extern const size_t sNumOfFilmSettingsFields;

// Fills the fields from the current capabilities.
void SaveSettingsFields(UInt8* record, const SSettingsField* fields, size_t count);
// Sets the capabilities from the fields; a value the capability does not allow (and a file name
// that is not a plain leaf name) leaves the capability as it was.
void LoadSettingsFields(const UInt8* record, const SSettingsField* fields, size_t count);
// Converts the fields between host and file order.
void SwapSettingsFields(UInt8* record, const SSettingsField* fields, size_t count, bool toBig);

// A profile record's 128-byte header, by its layout version, in either direction; the date of
// an ICC header is not kept.
void SwapProfileHeader(UInt8* header, bool toBig);

UInt32 ReadHostWord(const UInt8* at);
void WriteHostWord(UInt8* at, UInt32 value);
void SwapWord(UInt8* at);
void SwapHalf(UInt8* at);

// A Pascal file name the driver may use in a folder: 1 to 63 characters, no separator, not "."
// or "..", no NUL.
bool IsLeafFileName(const UInt8* name);
