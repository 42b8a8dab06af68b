// The process-wide icon registry of the driver's icon families.
#pragma once

#include "platform/core/MacTypes.h"

class CIconDB {
public:
    // Becomes the process-wide registry.
    CIconDB(UInt32 creator, SInt16 resourceFile);
    // Unregisters the icons and clears the registry.
    ~CIconDB();
    CIconDB(const CIconDB&) = delete;
    CIconDB& operator=(const CIconDB&) = delete;

    static CIconDB* GetIconDB() { return sIconDB; }
    // Registers count icon families by id from the registry's resource file.
    void RegisterIcons(SInt32 count, const SInt32* ids);

private:
    static CIconDB* sIconDB;
    UInt32 m_creator;
    SInt16 m_resourceFile;
};
