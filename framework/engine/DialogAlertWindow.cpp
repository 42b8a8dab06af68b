// Seam: the class library's dialog handler, reanimator and check box are not in this tree yet.
// Until they are, no dialog can be made and the question fails as a missing window would.
#include "framework/engine/DialogAlertWindow.h"

#include "framework/engine/DialogAlert.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"

int32_t RunDialogAlertWindow(SInt16, ConstStr255Param, bool&)
{
    throw LException(resNotFound);
}

void ResourceMessage(ConstStr255Param) {}
