#include "UITestSupport.h"
