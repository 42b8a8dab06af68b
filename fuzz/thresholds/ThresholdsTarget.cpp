// The block selection's settings files: the threshold file and the binarisation file in the
// driver folder, and the user's override of the threshold file, as anyone may edit them. The
// input is the three files' texts, each with its 16-bit length in front (an empty text: no
// file); then the gamma the threshold levels are reshaped with.
#include "framework/engine/CCommonRoutine.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/Files.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "testsupport/TempRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Setup {
    testsupport::TempRoot root;
    fs::path files[3];  // threshold, the user's override, binarisation
    Setup()
    {
        if (OpenResourceFileAtPath(KORVEX_RESOURCE_FILE, fsRdPerm) == -1)
            std::abort();  // the framework's resource file names the files
        // Without a source controller the driver's files are in the Preferences folders.
        const fs::path local = root.root() / "Library/Preferences", user = root.home() / "Library/Preferences";
        fs::create_directories(local);
        fs::create_directories(user);
        const SInt16 items[3] = {kThresholdFileItem, kThresholdOverrideItem, kBinalizeFileItem};
        for (int i = 0; i < 3; ++i) {
            Str255 name{};
            GetIndString(name, kSettingsFileStrings, items[i]);
            files[i] = (i == 1 ? user : local) / std::string(reinterpret_cast<char*>(name + 1), name[0]);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    fuzz::Input in(data, size);
    for (const fs::path& file : setup.files) {
        std::vector<uint8_t> text = in.Run();
        std::error_code ignored;
        fs::remove(file, ignored);
        if (!text.empty())
            fuzz::WriteSeed(file.parent_path().string(), file.filename().string(), text);
    }
    STHRESHOLD_DATA thresholds;
    if (GetFileThreshold(thresholds) == noErr)
        Create_GammaThreshold(thresholds, (in.U8() % 101) / 10.0);
    SBinalizeThrData binarisation;
    GetBinalizeData(binarisation);
    return 0;
}
