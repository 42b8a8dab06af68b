// Sollary, the data-source bundle: its names, its resources and its module state.
#pragma once

#include "framework/twain/TPMInterface.h"
#include "platform/cf/CFBundle.h"
#include "platform/twain/TWAIN.h"

class StBundleRes;

// The bundle identifier, wherever the bundle looks itself up.
#define SOLLARY_BUNDLE_IDENTIFIER "com.twainds.lumivast1020.tarvo"

namespace sollary {

// String lists of the bundle's resource file.
enum : SInt16 {
    kFrameworkNameStrings = 16300, // #1 the framework's name
    kProductNameStrings = 16301,   // #1 the product name of the identity
    kAlertStrings = 16302,         // #1, #2 memory full; #3 framework missing; #4 scanner in use
    kButtonStrings = 16303,        // #1 the alerts' button title
};

// Fills every field of the identity but Id from 'vers' 1 and the bundle's names.
void MakeIdentity(TW_IDENTITY& identity);
// The version fields from a 'vers' resource (null: none), read field by field.
void FillVersion(Handle vers, TW_VERSION& version);

// Finds, loads and binds the framework; 0 or fnfErr (or the Folder Manager's error).
OSErr LoadTPM();
void UnloadTPM();

void ShowAlertDialogMessage(ConstStr255Param error, ConstStr255Param explanation, SInt16 alertType);
// False only for Apple's TWAIN Bridge.
bool CheckIndentity(const TW_IDENTITY& identity);

// Module state, one copy per process.
extern bool sOpend;
extern bool sIdentityMade;
extern TW_IDENTITY sIdentity;
extern CFBundleRef sCoreModule;
extern const STPMInterface* sTPMIntf;

// The bundle's resource file current for a scope, the previous one current again after it.
class StSollaryResFile {
public:
    StSollaryResFile();
    ~StSollaryResFile();
    StSollaryResFile(const StSollaryResFile&) = delete;
    StSollaryResFile& operator=(const StSollaryResFile&) = delete;

    // The bundle's map could be opened; otherwise nothing of it is reachable.
    bool IsOpen() const;

private:
    StBundleRes* m_bundleRes;
    SInt16 m_saved;
};

} // namespace sollary

extern "C" TW_UINT16 DS_Entry(pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                              TW_MEMREF data);
