// Files of a fuzz target and of the seed programs: the process's scratch folder, files read
// whole (once, for data the target needs), seeds written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// A folder of the process's own for scratch files, removed at exit.
const std::string& ScratchFolder();

// Reads a whole file; empty when it cannot be read.
std::vector<uint8_t> ReadFile(const std::string& path);
// A file the target needs (an installed data file), read once for the process; the process
// ends when it cannot be read.
std::vector<uint8_t>& ReadFileOnce(const char* path);
// Writes a seed file into folder; false (and a message) when it cannot.
bool WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes);
// The seed programs' one argument, the folder to write into; a usage message and exit when it
// is missing, or when the environment variable named (VELMORA_SOURCE_DIR, VELMORA_BUILD_DIR)
// is not set. The variable's value goes to *value.
std::string SeedFolder(int argc, char** argv, const char* variable = nullptr, std::string* value = nullptr);

} // namespace fuzz
