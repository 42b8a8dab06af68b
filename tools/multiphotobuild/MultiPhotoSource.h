// The readable source of the multi-photo parameter file and its translation into the file the
// driver reads.
//
// The source is the file itself: "Key = value" lines, '#' comment lines and blank lines, and
// comments after a value ("NoiseS = 150  # why"), which the translation drops. Every key must be
// one of the file's 27, given once, with a number of its kind (a whole number for an integer
// field); all 27 must be there, and the values must make a search possible at all
// (BasisResolution at least 1, MinAngle below 90 and MaxAngle above it).
#pragma once

#include <string>

namespace multiphotobuild {

// The file's text, or false with error ("line N: ...") set.
bool TranslateSource(const std::string& source, std::string& output, std::string& error);

} // namespace multiphotobuild
