#pragma once
// Test control of the library's allocator.

// The n-th allocation from now (1 = the next one) fails; 0 or less: none.
void FailAllocation(int n);
// Blocks allocated and not yet released.
int OutstandingBlocks();
