// Tone files: the 448 bytes of a tone record in file order (the marked fields big-endian), in
// the data fork of a file of type 'ColO' or 'GraY'. The same field swap serves the settings
// file's and the preview cache's copies of the record.
#pragma once

#include "framework/ui/pages/SToneInfo.h"
#include "platform/files/MacFiles.h"

#include <cstddef>
#include <vector>

inline constexpr size_t kToneFileSize = sizeof(SToneInfo);
// The message of a tone file that is refused (damaged, or of the other colour class).
inline constexpr OSErr kToneFileRefused = -20018;
// Custom icons of colour and grey tone files.
inline constexpr SInt16 kColorToneFileIcon = 18001;
inline constexpr SInt16 kGrayToneFileIcon = 18002;

// The swapped fields between host and file order, in place; the same call converts both ways.
// The reserved word and the reciprocal gammas stay as they are.
void SwapToneInfoFields(SToneInfo& ioInfo);

// The record in file order.
std::vector<UInt8> ToneFileBytes(const SToneInfo& inHostInfo);

// A tone file's bytes as a host-order record of the wanted kind ('ColO' or 'GraY'). Refused
// (kToneFileRefused, outInfo untouched): fewer than 448 bytes, another version or kind, a
// point count above 15 or below 2, a gamma that is not a number above 0, or any value the tone
// windows cannot hold. The reciprocal gammas are made again from the gammas (a file carries
// them in its writer's byte order). Bytes past the record are ignored.
OSErr ToneInfoFromFileBytes(const UInt8* inBytes, size_t inSize, OSType inWantedKind, SToneInfo& outInfo);

// Reads and checks a tone file (fnfErr and the file errors as they come, else as above).
OSErr ReadToneFile(const FSSpec& inFile, OSType inWantedKind, SToneInfo& outInfo);

// Writes the record as a tone file of its kind: the new bytes go to a temporary file renamed
// over the old one, so a failed write leaves the old file whole. Type 'ColO' or 'GraY',
// creator '????', and the kind's custom icon.
OSErr WriteToneFile(const FSSpec& inFile, const SToneInfo& inHostInfo);
