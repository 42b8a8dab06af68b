/*
 * Holds one process-wide parameter set; the exported setter checks a value's range before storing
 * it, so a refused value leaves the old one in force.
 */
#include "libs/blockselection/BsParams.h"

#include "libs/blockselection/BlockSelection.h"

namespace bs {

namespace {
Parameters sParameters;
}

const Parameters& CurrentParameters()
{
    return sParameters;
}

} // namespace bs

KRT9B_EXPORT int32_t KRT9b_setParameter(int32_t id, int32_t value)
{
    bs::Parameters& p = bs::sParameters;
    switch (id) {
    case KRT9b_PARAM_BLACK_BIT:
        if (value != 0 && value != 1)
            return KRT9b_ERR_PARAMETER;
        p.blackIsOne = value == 1;
        return KRT9b_OK;
    case KRT9b_PARAM_PHOTO_DENSITY:
        // 256 demands a picture that is black throughout; 0 is refused because it would make every
        // picture a photo.
        if (value < 1 || value > 256)
            return KRT9b_ERR_PARAMETER;
        p.photoDensity = value;
        return KRT9b_OK;
    case KRT9b_PARAM_MEMORY_LIMIT:
        if (value < 1 || value > 65535)
            return KRT9b_ERR_PARAMETER;
        p.memoryLimitMiB = value;
        return KRT9b_OK;
    default:
        return KRT9b_ERR_PARAMETER;
    }
}
