// The class library's dialog and control classes that the driver's dialog layouts use, made
// known unless the application made them known already.
#pragma once

void RegisterDialogClasses();
