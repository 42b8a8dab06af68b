// A running process by type and signature, and by name when one is given.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/process/Processes.h"

bool FindProcess(OSType type, OSType signature, ConstStr255Param name, ProcessSerialNumber& psn);
