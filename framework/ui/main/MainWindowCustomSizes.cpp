// The user's custom output sizes, kept per interface language in the driver's preferences
// folder. Nothing here is the user's to be told about: sizes that cannot be read are simply
// not offered, and a save that fails leaves the files as they were.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/CustomSizeFiles.h"

void CLumivastUI::AppendCustomOutputSizeItem(CSimItem* inPurpose)
{
    auto* purpose = dynamic_cast<CPurposeItem*>(inPurpose);
    if (!purpose)
        return;
    try {
        SCustomSizeFiles files;
        if (FindCustomSizeFiles(files) == noErr)
            LoadCustomSizes(*purpose, files);
    } catch (...) {
        // The sizes appended so far stay.
    }
}

void CLumivastUI::OnSaveOutputSizeMenu(CSimItem* inPurpose)
{
    if (!inPurpose)
        return;
    try {
        SCustomSizeFiles files;
        if (FindCustomSizeFiles(files) == noErr)
            SaveCustomSizes(*inPurpose, files);
    } catch (...) {
    }
}
