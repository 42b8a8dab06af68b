#include "ToneTestSupport.h"
