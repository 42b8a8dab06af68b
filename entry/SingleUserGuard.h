// The scanner is driven by one process at a time, across every user of the machine. The claim is
// an exclusive flock on a lock file in the root's shared lock folder: the kernel keeps it, frees
// it when its holder dies, and nobody can clear or forge another process's claim.
#pragma once

#include <string>

namespace sollary {

// Finds or creates the lock file and opens it. True when a guard exists: opened, or present but
// impossible to open (which counts as in use). False when the bundle has no path or the lock
// file can be neither found nor created; the open then goes on without a guard.
bool CreateSharedMemory();
// Test-and-claim: true when the scanner was free and this process now holds it.
bool IsUnusedLumivast();
// Releases this process's claim and everything of the guard it holds.
void DeleteSharedMemory();

// This process holds the claim (the status of a closed source reports it).
bool GuardHeldByThisProcess();

// The lock file: "<root>/var/lock/com.twainds.lumivast1020.tarvo.lock".
std::string GuardLockPath();

} // namespace sollary
