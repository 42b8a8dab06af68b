// Writes an image as PNG or TIFF with its resolution recorded. The file appears complete or not
// at all: it is written under a temporary name in the same folder and renamed at the end.
#pragma once

#include "Image.h"

#include <string>

namespace twscan {

// A path of "-" is standard output for PNG and PNM (TIFF needs a file it can seek in).
bool WritePng(const Image& image, const std::string& path, std::string& error);
bool WriteTiff(const Image& image, const std::string& path, std::string& error);
// Netpbm: PBM (P4, 1 black) for 1 bit, PGM (P5) for grey, PPM (P6) for RGB; 16-bit samples
// big-endian with a maximum of 65535. Netpbm has no resolution field.
bool WritePnm(const Image& image, const std::string& path, std::string& error);

// Before a scan: the folder the output goes into exists and may be written to.
bool CheckOutputFolder(const std::string& path, std::string& error);

// The bytes of a file, written the same way.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string& error);

// A temporary name beside path, for a writer that must create the file itself.
std::string TemporaryPathBeside(const std::string& path);

} // namespace twscan
