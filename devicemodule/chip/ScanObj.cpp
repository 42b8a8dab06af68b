#include "devicemodule/chip/ScanCtrl.h"

// The module's one chip object, built when the module is loaded.
ScanCtrl ScanObj;
