// What the start-up needs of the window's settings file: a record read whole from the file's
// resources, and the two small pieces of state reset when the window opens.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/engine/DriverFolders.h"
#include "platform/core/MacMemory.h"
#include "platform/resources/MacResources.h"

#include <cstring>

namespace {

constexpr ResType kUiInfoType = 'uInf';

// The current resource file again at the end of the scope.
class StSavedResFile {
public:
    StSavedResFile() : mSaved(CurResFile()) {}
    ~StSavedResFile() { UseResFile(mSaved); }

private:
    SInt16 mSaved;
};

}  // namespace

UInt8 CLumivastUI::LoadUiInfo(Handle h, SInt16 inResID, UInt32 inExpectedSize)
{
    if (!h)
        return 0;
    StSavedResFile savedFile;
    FSSpec spec{};
    if (GetPrefFileSpec(spec, false) != noErr)
        return 0;
    const SInt16 file = FSpOpenResFile(&spec, fsRdWrPerm);
    if (file == -1)
        return 0;
    UInt8 read = 0;
    // The ordinary search, from the settings file down the chain.
    if (Handle resource = GetResource(kUiInfoType, inResID)) {
        const Size size = GetHandleSize(resource);
        if (inExpectedSize == 0 || size == Size(inExpectedSize)) {
            SetHandleSize(h, size);
            if (MemError() == noErr && GetHandleSize(h) == size) {
                std::memcpy(*h, *resource, size_t(size));
                read = 1;
            }
        }
        ReleaseResource(resource);
    }
    CloseResFile(file);
    return read;
}

void CLumivastUI::ResetSavedSwapMode()
{
    mSavedSwapMode[0] = 0;
    mSavedSwapMode[1] = 0;
}

void CLumivastUI::ResetSavedScale()
{
    mSavedScale[0] = 100;
    mSavedScale[1] = 100;
}
