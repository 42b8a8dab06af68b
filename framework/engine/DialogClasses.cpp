/*
 * Asks the registrar before each registration, so repeated calls are harmless; the check box alone
 * stands for the whole set of control classes.
 */
#include "framework/engine/DialogClasses.h"

#include "platform/powerplant/LCheckBox.h"
#include "platform/powerplant/LDialogBox.h"
#include "platform/powerplant/UControlRegistry.h"
#include "platform/powerplant/URegistrar.h"

void RegisterDialogClasses()
{
    if (!URegistrar::ClassIsRegistered(LCheckBox::class_ID))
        UControlRegistry::RegisterAMClasses();
    if (!URegistrar::ClassIsRegistered(LDialogBox::class_ID))
        RegisterClass_(LDialogBox);
}
