#pragma once
// The histogram allocator of the unit tests: the next allocation can be made to fail.
void FailNextHistogram();
