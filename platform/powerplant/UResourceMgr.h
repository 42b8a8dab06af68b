// Scoped guards for the Resource Manager: the current resource file, resource loading, and a
// resource handle released at the end of the scope.
#pragma once

#include "platform/powerplant/PPTypes.h"

// Remembers the current resource file and makes it current again at the end of the scope.
class StCurResFile {
public:
    StCurResFile();
    // Also makes inRefNum current for the scope.
    explicit StCurResFile(SInt16 inRefNum);
    ~StCurResFile();
    StCurResFile(const StCurResFile&) = delete;
    StCurResFile& operator=(const StCurResFile&) = delete;

    SInt16 GetSavedFile() const { return m_saveFile; }

private:
    SInt16 m_saveFile;
};

// Turns automatic loading off (or on) for the scope; loading is on again afterwards, the
// Resource Manager's normal state (it does not tell its current setting).
class StResLoad {
public:
    explicit StResLoad(Boolean inResLoad = false);
    ~StResLoad();
    StResLoad(const StResLoad&) = delete;
    StResLoad& operator=(const StResLoad&) = delete;
};

// A resource from the chain (or only the current file with inGet1), released at the end of
// the scope unless Detach hands it over. A missing resource throws unless inThrowFail is false.
class StResource {
public:
    StResource(ResType inResType, ResIDT inResID, Boolean inThrowFail = true,
               Boolean inGet1 = false);
    StResource() = default;
    ~StResource();
    StResource(const StResource&) = delete;
    StResource& operator=(const StResource&) = delete;

    void GetResource(ResType inResType, ResIDT inResID, Boolean inThrowFail = true,
                     Boolean inGet1 = false);
    Handle Get() const { return m_resourceH; }
    operator Handle() const { return m_resourceH; }
    Boolean IsValid() const { return m_resourceH != nullptr; }
    // The handle stops being a resource and is the caller's to dispose of.
    Handle Detach();

private:
    void Release();

    Handle m_resourceH = nullptr;
};
