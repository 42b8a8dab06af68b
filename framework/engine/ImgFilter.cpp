// Opening, feeding, reading and closing a line-streamed filter.
#include "framework/engine/ImgFilter.h"

#include "framework/engine/MemoryBlocks.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

// The kernel is not copied, so it must outlive the filter, and filters with different kernels
// cannot be fed in turns.
const FilterParam* sMatrix = nullptr;

namespace {

// As the largest UInt32 it keeps both line tests in kImg_FilterSend true during padding steps, and
// cast to SInt32 it is the -1 that marks a padding row.
constexpr UInt32 kAfterLastLine = 0xFFFFFFFF;

// Sizes stay within the 10 x 10 array, and positive coefficients keep the divisor above 0 while
// any tap lies in the image.
bool KernelUsable(const FilterParam* kernel)
{
    if (!kernel || kernel->columns < 1 || kernel->columns > 10 || kernel->rows < 1 || kernel->rows > 10)
        return false;
    for (int r = 0; r < kernel->rows; ++r)
        for (int k = 0; k < kernel->columns; ++k)
            if (kernel->coefficients[r][k] <= 0)
                return false;
    return true;
}

bool PixelSizeUsable(SInt32 bytesPerPixel)
{
    return bytesPerPixel == 1 || bytesPerPixel == 2 || bytesPerPixel == 3 || bytesPerPixel == 6;
}

// The oldest entry becomes the newest.
template <class T> void RotateOldestToNewest(T* entries, int count)
{
    // Only the entries move; the pixel rows they point to stay in place.
    if (count > 1)
        std::rotate(entries, entries + 1, entries + count);
}

} // namespace

SInt32 kImg_FilterOpen(FilterInfo* info, SInt32 lineBytes, SInt32 width, SInt32 lines, SInt32 bytesPerPixel,
                       const FilterParam* kernel)
{
    // Wipes the record unread, so an open filter must be closed first or its buffer is lost.
    std::memset(info, 0, sizeof *info);
    if (!KernelUsable(kernel) || !PixelSizeUsable(bytesPerPixel) || lineBytes < 0 || width < 0 || lines < 0)
        return kFilterBadKernel;
    info->checkWord = kFilterCheckWord;
    info->lineBytes = UInt32(lineBytes);
    info->width = UInt32(width);
    info->lines = UInt32(lines);
    info->bytesPerPixel = UInt32(bytesPerPixel);
    sMatrix = kernel;
    info->nextLine = 0;
    std::fill(std::begin(info->rowLine), std::end(info->rowLine), -1);

    info->columns = UInt8(kernel->columns);
    info->rows = UInt8(kernel->rows);
    info->halfColumns = UInt8((info->columns + 1) / 2);
    info->halfRows = UInt8((info->rows + 1) / 2);
    info->columnsHalf = UInt8(info->columns / 2);
    info->rowsLast = UInt8(info->rows - 1);
    info->border = info->bytesPerPixel * (info->halfColumns - 1u);
    info->paddedWidth = info->halfColumns + info->width;

    // A row holds the padded line and 256 bytes more; a device line longer than its width
    // still fits behind the border.
    const UInt64 padded = UInt64(info->bytesPerPixel) * info->paddedWidth;
    const UInt64 held = std::max<UInt64>(padded, UInt64(info->border) + info->lineBytes);
    // Rounding down to a multiple of 4 costs at most 3 of the 256 spare bytes: 100 RGB pixels with
    // 5 columns give 309 bytes held and rows of 564.
    const UInt64 rowBytes = (held + 256) & ~UInt64(3);
    const UInt64 total = rowBytes * (info->rows + info->halfRows);
    char* block = total <= UInt64(std::numeric_limits<SInt32>::max()) ? kNewPtr(SInt32(total)) : nullptr;
    if (!block) {
        // With the check word cleared, the other routines refuse this record.
        std::memset(info, 0, sizeof *info);
        return kFilterNoMemory;
    }
    info->buffer = reinterpret_cast<unsigned char*>(block);
    for (int r = 0; r < info->rows; ++r)
        info->inputRows[r] = info->buffer + size_t(r) * rowBytes;
    for (int j = 0; j < info->halfRows; ++j)
        info->outputRows[j] = info->buffer + size_t(info->rows + j) * rowBytes;
    return kFilterOK;
}

SInt32 kImg_FilterSend(FilterInfo* info, const unsigned char* line, SInt32* ready)
{
    if (!info || info->checkWord != kFilterCheckWord)
        return kFilterBadCheckWord;
    // Each line goes straight to output row 0, so it must be read before the next one is sent.
    if (info->lines <= info->rows) {
        std::memcpy(info->outputRows[0] + info->border, line, info->lineBytes);
        info->ready = 1;
        if (ready)
            *ready = 1;
        return kFilterOK;
    }
    const bool last = info->nextLine >= info->lines - 1;
    const int steps = last ? info->halfRows : 1;
    // Filtered lines left unread from the previous call are dropped here.
    info->ready = 0;
    for (int s = 0; s < steps; ++s) {
        // Both arrays turn together so that rowLine[r] keeps describing inputRows[r].
        RotateOldestToNewest(info->inputRows, info->rows);
        RotateOldestToNewest(info->rowLine, info->rows);
        info->rowLine[info->rows - 1] = SInt32(info->nextLine);
        unsigned char* newest = info->inputRows[info->rows - 1] + info->border;
        if (s == 0)
            std::memcpy(newest, line, info->lineBytes);
        else
            std::memset(newest, 0, info->lineBytes);
        if (info->nextLine >= info->halfRows - 1u)
            calcFilterInfo(info);
        info->nextLine = info->nextLine >= info->lines - 1 ? kAfterLastLine : info->nextLine + 1;
    }
    if (ready)
        *ready = SInt32(info->ready);
    return kFilterOK;
}

SInt32 kImg_FilterRead(FilterInfo* info, unsigned char* line, SInt32* ready)
{
    if (!info || info->checkWord != kFilterCheckWord)
        return kFilterBadCheckWord;
    if (info->ready == 0)
        return kFilterNothingReady;
    std::memcpy(line, info->outputRows[0] + info->border, info->lineBytes);
    --info->ready;
    // Brings the next waiting line to row 0, where the following read expects it.
    if (info->ready > 0)
        RotateOldestToNewest(info->outputRows, info->halfRows);
    if (ready)
        *ready = SInt32(info->ready);
    return kFilterOK;
}

SInt32 kImg_FilterClose(FilterInfo* info)
{
    if (!info || info->checkWord != kFilterCheckWord)
        return kFilterBadCheckWord;
    kDisposePtr(reinterpret_cast<char*>(info->buffer));
    // Clearing the check word makes a second close answer kFilterBadCheckWord instead of disposing
    // of the buffer twice.
    std::memset(info, 0, sizeof *info);
    return kFilterOK;
}
