#include "ToolkitTestSupport.h"
