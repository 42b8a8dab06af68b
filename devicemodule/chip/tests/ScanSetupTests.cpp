#include "devicemodule/chip/tests/CoreFixture.h"
