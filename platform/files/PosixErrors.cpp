/*
 * Maps errno values to Mac error codes in one switch, with ioErr for values it doesn't list.
 */
#include "platform/files/PosixErrors.h"

#include <cerrno>

#include "platform/core/MacErrors.h"

namespace platform::files {

OSErr OSErrFromErrno(int error)
{
    switch (error) {
    case 0:
        return noErr;
    case ENOENT:
        return fnfErr;
    // Kept apart from ENOENT: part of the path is not a folder. StatFile in the bridge turns it
    // into fnfErr.
    case ENOTDIR:
        return dirNFErr;
    case EEXIST:
        return dupFNErr;
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
        return fBsyErr;
    case EACCES:
    case EPERM:
        return afpAccessDenied;
    case EROFS:
        return wPrErr;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return dskFulErr;
    case EMLINK:
        return dirFulErr;
    case ENAMETOOLONG:
    case EILSEQ:
        return bdNamErr;
    case EMFILE:
    case ENFILE:
        return tmfoErr;
    case ENOMEM:
        return memFullErr;
    case EINVAL:
        return paramErr;
    // A loop or too long a chain of links, answered like a link that leads nowhere.
    case ELOOP:
        return afpAccessDenied;
    default:
        return ioErr;
    }
}

} // namespace platform::files
