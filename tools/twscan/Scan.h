// One twscan run against the manager: list, show the capabilities, or scan.
#pragma once

#include "Options.h"

namespace twscan {

// The exit status: 0 done, 1 a TWAIN or file failure (the message is on stderr).
int Run(const Options& options);

} // namespace twscan
