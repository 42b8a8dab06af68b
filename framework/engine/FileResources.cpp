#include "framework/engine/FileResources.h"

#include "platform/core/IntlResources.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/UResourceMgr.h"
#include "platform/resources/MacResources.h"

#include <cstring>

namespace {

constexpr OSType kAnyType = 0x3F3F3F3F; // '????'
constexpr ResType kIconTypes[6] = {'ICN#', 'icl4', 'icl8', 'ics#', 'ics4', 'ics8'};

// The file's fork open read-write and current; made first when it cannot be opened.
SInt16 OpenOrMakeFork(const FSSpec& file, OSType creator, OSType type)
{
    SInt16 ref = FSpOpenResFile(&file, fsRdWrPerm);
    if (ref != -1)
        return ref;
    FSpCreateResFile(&file, creator, type, smCurrentScript);
    if (ResError() != noErr)
        return -1;
    return FSpOpenResFile(&file, fsRdWrPerm);
}

// Removes type/id from the current file; true when it is gone.
bool RemoveOwn(ResType type, SInt16 id)
{
    Handle old = Get1Resource(type, id);
    if (!old)
        return true;
    RemoveResource(old);
    if (ResError() != noErr)
        return false;
    DisposeHandle(old);
    return true;
}

bool AddCopy(const void* data, uint32_t size, ResType type, SInt16 id)
{
    Handle h = NewHandle(Size(size));
    if (!h)
        return false;
    if (size)
        std::memcpy(*h, data, size);
    const Str255 noName = {0};
    AddResource(h, type, id, noName);
    if (ResError() != noErr) {
        DisposeHandle(h);
        return false;
    }
    return true;
}

} // namespace

bool SetResource(const FSSpec& file, ResType type, SInt16 id, const void* data, uint32_t size)
{
    try {
        StCurResFile saved;
        const SInt16 ref = OpenOrMakeFork(file, kAnyType, kAnyType);
        if (ref == -1)
            return false;
        bool ok = RemoveOwn(type, id) && AddCopy(data, size, type, id);
        CloseResFile(ref);
        return ok && ResError() == noErr;
    } catch (...) {
        return false;
    }
}

bool GetResource(const FSSpec& file, ResType type, SInt16 id, void* data, uint32_t size)
{
    try {
        StCurResFile saved;
        const SInt16 ref = FSpOpenResFile(&file, fsRdWrPerm);
        if (ref == -1)
            return false;
        bool ok = false;
        if (Handle h = Get1Resource(type, id)) {
            // A shorter resource than asked for is not read past its end.
            if (GetHandleSize(h) >= Size(size)) {
                if (size)
                    std::memcpy(data, *h, size);
                ok = true;
            }
            ReleaseResource(h);
        }
        CloseResFile(ref);
        return ok;
    } catch (...) {
        return false;
    }
}

bool SetCustomIcon(const FSSpec& file, SInt16 iconID)
{
    FInfo info{};
    const bool haveInfo = FSpGetFInfo(&file, &info) == noErr;
    const OSType type = haveInfo ? info.fdType : kAnyType;
    const OSType creator = haveInfo ? info.fdCreator : kAnyType;

    Handle icons[6] = {};
    bool ok = false;
    try {
        StCurResFile saved;
        for (int i = 0; i < 6; ++i)
            icons[i] = ::GetResource(kIconTypes[i], iconID);
        const SInt16 ref = OpenOrMakeFork(file, creator, type);
        if (ref != -1) {
            ok = true;
            for (int i = 0; i < 6 && ok; ++i) {
                ok = RemoveOwn(kIconTypes[i], kCustomIconResource);
                if (ok && icons[i])
                    ok = AddCopy(*icons[i], uint32_t(GetHandleSize(icons[i])), kIconTypes[i],
                                 kCustomIconResource);
            }
            CloseResFile(ref);
            ok = ok && ResError() == noErr;
        }
        if (ok && FSpGetFInfo(&file, &info) == noErr) {
            info.fdFlags |= kHasCustomIcon;
            ok = FSpSetFInfo(&file, &info) == noErr;
        }
    } catch (...) {
        ok = false;
    }
    for (Handle icon : icons)
        if (icon)
            ReleaseResource(icon);
    return ok;
}
