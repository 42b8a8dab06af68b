// The framework's resource file, open for the whole test program.
#include "framework/engine/tests/FrameworkResources.h"

namespace {
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);
}
