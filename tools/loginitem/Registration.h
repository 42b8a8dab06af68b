// Registers every copy of the monitor application in the local shared-libraries folder as a
// login item of all users on this host, and takes it out of the current user's own items.
#pragma once

#include <ostream>

namespace loginitem {

// The program's exit status: 0 when every copy found was registered (or none was found),
// 1 when something failed or was refused; each failure is told on errors.
int RegisterMonitorApplications(std::ostream& errors);

} // namespace loginitem
