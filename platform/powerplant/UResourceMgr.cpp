/*
 * Wraps Resource Manager state in objects whose destructors restore the current file, turn loading
 * back on or release a held resource, so this also happens when a scope is left by a throw.
 */
#include "platform/powerplant/UResourceMgr.h"

#include "platform/powerplant/UException.h"
#include "platform/resources/MacResources.h"

StCurResFile::StCurResFile() : m_saveFile(CurResFile()) {}

StCurResFile::StCurResFile(SInt16 inRefNum) : m_saveFile(CurResFile())
{
    UseResFile(inRefNum);
}

StCurResFile::~StCurResFile()
{
    UseResFile(m_saveFile);
}

StResLoad::StResLoad(Boolean inResLoad)
{
    SetResLoad(inResLoad);
}

StResLoad::~StResLoad()
{
    SetResLoad(true);
}

StResource::StResource(ResType inResType, ResIDT inResID, Boolean inThrowFail, Boolean inGet1)
{
    GetResource(inResType, inResID, inThrowFail, inGet1);
}

StResource::~StResource()
{
    Release();
}

void StResource::Release()
{
    if (m_resourceH) {
        ReleaseResource(m_resourceH);
        m_resourceH = nullptr;
    }
}

void StResource::GetResource(ResType inResType, ResIDT inResID, Boolean inThrowFail,
                             Boolean inGet1)
{
    // The old resource goes first, so one object never holds two handles.
    Release();
    m_resourceH = inGet1 ? ::Get1Resource(inResType, inResID) : ::GetResource(inResType, inResID);
    if (inThrowFail)
        ThrowIfResFail_(m_resourceH);
}

Handle StResource::Detach()
{
    Handle h = m_resourceH;
    if (h) {
        // The member is cleared only after the error check: if that throws, the handle is still
        // held and the destructor releases it.
        DetachResource(h);
        ThrowIfResError_();
    }
    m_resourceH = nullptr;
    return h;
}
