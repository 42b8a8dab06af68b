/*
 * Registers both dialog classes with PowerPlant, which must happen before either is built from its
 * resource.
 */
#include "framework/ui/windows/ScanDialogs.h"

#include "framework/ui/windows/CMultiWizardWindow.h"
#include "framework/ui/windows/CScanDialog.h"
#include "platform/powerplant/URegistrar.h"

void RegisterScanDialogClasses()
{
    RegisterClass_(CScanDialog);
    RegisterClass_(CMultiWizardWindow);
}

