#include "SelectionSupport.h"

#include <gtest/gtest.h>
