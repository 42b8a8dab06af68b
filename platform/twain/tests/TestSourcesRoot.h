// Puts test data-source bundles into a temporary root's TWAIN Data Sources folder.
#pragma once

#include "testsupport/TempRoot.h"

#include <filesystem>
#include <initializer_list>
#include <string>

namespace twaintest {

inline std::filesystem::path SourcesFolder(const testsupport::TempRoot& root)
{
    return root.root() / "Library" / "Image Capture" / "TWAIN Data Sources";
}

// Copies <name>.ds for each name from the build's test-source folder.
inline void InstallSources(const testsupport::TempRoot& root, const std::string& builtFolder,
                           std::initializer_list<const char*> names)
{
    const std::filesystem::path folder = SourcesFolder(root);
    std::filesystem::create_directories(folder);
    for (const char* name : names) {
        const std::string bundle = std::string(name) + ".ds";
        std::filesystem::copy(std::filesystem::path(builtFolder) / bundle, folder / bundle,
                              std::filesystem::copy_options::recursive);
    }
}

} // namespace twaintest
