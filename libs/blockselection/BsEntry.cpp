// KRT9b_doBlockSelection: checks what the caller hands over, analyses the area and writes the
// result.
#include "libs/blockselection/BlockSelection.h"
#include "libs/blockselection/BsLayout.h"
#include "libs/blockselection/BsParams.h"
#include "libs/blockselection/BsResult.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

constexpr uint32_t kMaxSide = 65535; // the records hold 16-bit coordinates

int32_t CheckImage(const KRT9b_IMAGE& image)
{
    if (image.bitsPerPixel != 1 || !image.bits)
        return KRT9b_ERR_IMAGE;
    if (image.width < 1 || image.width > kMaxSide || image.height < 1 || image.height > kMaxSide)
        return KRT9b_ERR_IMAGE;
    if (image.resolution < 1 || image.resolution > kMaxSide)
        return KRT9b_ERR_IMAGE;
    // Rounded up to whole bytes: 10 pixels need 2. The width is already known to be at most 65535,
    // so the sum cannot wrap.
    if (image.rowBytes < (image.width + 7) / 8)
        return KRT9b_ERR_IMAGE;
    return KRT9b_OK;
}

} // namespace

KRT9B_EXPORT int32_t KRT9b_doBlockSelection(const KRT9b_IMAGE* image, const KRT9b_AREA* area,
                                            void* work, uint32_t workSize, int32_t options)
{
    if (!image || !area || !work || options != 0)
        return KRT9b_ERR_ARGUMENT;
    if (int32_t status = CheckImage(*image))
        return status;
    // Cuts the area to the page: a right edge of 5000 on a page 2000 wide becomes 1999. An area
    // wholly outside ends up with right below left or bottom below top.
    const int32_t left = std::max(area->left, 0);
    const int32_t top = std::max(area->top, 0);
    const int32_t right = std::min<int64_t>(area->right, int64_t(image->width) - 1);
    const int32_t bottom = std::min<int64_t>(area->bottom, int64_t(image->height) - 1);
    if (right < left || bottom < top)
        return KRT9b_ERR_AREA;
    // Only room for the header can be checked this early; the number of records is known after the
    // analysis.
    if (workSize < KRT9b_RESULT_HEADER_SIZE)
        return KRT9b_ERR_WORK_SIZE;

    const bs::Parameters& parameters = bs::CurrentParameters();
    bs::MemoryBudget::Begin(parameters.MemoryLimit());
    try {
        bs::RunRows rows;
        bs::RunsFromBits(image->bits, image->rowBytes, left, top, right - left + 1, bottom - top + 1,
                         parameters.blackIsOne, rows);
        bs::PageLayout layout;
        bs::AnalysePage(rows, bs::PageScale{int32_t(image->resolution)}, parameters.photoDensity, layout);
        // AnalysePage is not told where the area lies, so the corner is handed over here with the
        // layout.
        return bs::WriteResult(layout, left, top, static_cast<uint8_t*>(work), workSize);
    } catch (const std::bad_alloc&) {
        // Turned into a status so that the exception does not leave the C interface.
        return KRT9b_ERR_NO_MEMORY;
    } catch (const std::length_error&) {
        // Standard containers throw this for a size beyond their max_size, which counts as a
        // memory shortage too.
        return KRT9b_ERR_NO_MEMORY;
    }
}
