// The three transfers of one image, after MSG_XFERREADY and before MSG_ENDXFER.
#pragma once

#include "Image.h"
#include "Progress.h"
#include "TwainSession.h"

#include <string>

namespace twscan {

// Thrown when the source or the user cancelled the transfer.
class TransferCancelled : public TwainError {
public:
    using TwainError::TwainError;
};

// Strips of DAT_IMAGEMEMXFER into an image laid out as TW_IMAGEINFO describes it.
Image MemoryTransfer(TwainSession& session, const TW_IMAGEINFO& info, ProgressBar& progress);

// DAT_IMAGENATIVEXFER: the picture handle, written as a PICT file (512-byte header, then the
// picture).
void NativeTransferToPict(TwainSession& session, const std::string& path);

// DAT_IMAGEFILEXFER: the source writes the PICT file; it appears at path only when complete.
void FileTransferToPict(TwainSession& session, const std::string& path);

// The image the transfer delivers must be one twscan can write.
void CheckImageInfo(const TW_IMAGEINFO& info);

// Copies `columns` samples-worth of one row into a row of the image at column x (bit-exact for
// 1-bit rows at any column).
void CopyRowPiece(const uint8_t* from, uint8_t* to, uint32_t x, uint32_t columns,
                  int bitsPerPixel);

} // namespace twscan
