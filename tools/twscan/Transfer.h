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

// The image TW_IMAGEINFO describes, as twscan writes it. Throws for one it cannot write.
ImageFormat ImageFormatOf(const TW_IMAGEINFO& info);
void CheckImageInfo(const TW_IMAGEINFO& info);

// Strips of DAT_IMAGEMEMXFER, rows to the sink top to bottom as they come (see StripAssembly:
// strips out of order are put together in a file in spillFolder first).
void MemoryTransfer(TwainSession& session, const TW_IMAGEINFO& info, ProgressBar& progress,
                    RowSink& sink, const std::string& spillFolder);

// DAT_IMAGENATIVEXFER: the picture handle, which the caller owns (DisposeHandle).
Handle NativeTransfer(TwainSession& session);

// The native picture written as a PICT file (512-byte header, then the picture).
void WritePictFile(Handle picture, const std::string& path);

// DAT_IMAGEFILEXFER: the source writes the PICT file; it appears at path only when complete.
void FileTransferToPict(TwainSession& session, const std::string& path);

} // namespace twscan
