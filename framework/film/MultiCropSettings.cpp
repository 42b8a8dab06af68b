/*
 * Finds the detector's parameter file by a name taken from the driver's string resources and has
 * the detector load it, turning the outcome into a Mac error code.
 */
#include "framework/film/MultiCropSettings.h"

#include "framework/detection/MultiPhotoParameter.h"
#include "framework/detection/MultiPhotoParameterFile.h"
#include "framework/engine/CCommonRoutine.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "platform/core/MacErrors.h"
#include "platform/files/MacFiles.h"
#include "platform/resources/MacResources.h"

namespace multicrop {

SInt16 ReadDetectorSettings()
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (const OSErr e = kFindPrefDriverFolder(&volume, &folder, true))
        return e;
    Str255 name;
    // The name starts empty so that a lookup that writes nothing ends as fnfErr below instead of
    // using uninitialised bytes.
    name[0] = 0;
    {
        StCurResAndSetLVResFile driverResources;
        GetIndString(name, kSettingsFileStrings, caps::kMultiPhotoFileItem);
    }
    FSSpec spec{};
    if (name[0] == 0 || FSMakeFSSpec(volume, folder, name, &spec) != noErr)
        return fnfErr;
    // The detector answers 1 (and 2) when its file does not open.
    const int32_t read = caps::MC_Initialize(&spec);
    return read == 0 ? SInt16(noErr) : read == 1 || read == 2 ? SInt16(fnfErr) : SInt16(read);
}

} // namespace multicrop
