// What the device module needs of the USB transport bundle Pondrel: its records and the types
// of the entry points it binds by name (the bundle's own function declarations stay out, since
// the module's wrappers carry the same names).
#pragma once

#include "transport/PondrelRecords.h"
