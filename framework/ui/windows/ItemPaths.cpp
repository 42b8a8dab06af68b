#include "framework/ui/windows/ItemPaths.h"

#include "framework/ui/toolkit/UUI.h"
#include "platform/files/Folders.h"
#include "platform/files/MacNames.h"
#include "platform/powerplant/LPane.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UTextTraits.h"
#include "platform/quickdraw/QDText.h"

#include <algorithm>
#include <cstring>

namespace itempaths {

namespace {

// The path as the user knows it on this system (its POSIX path); false when the item is not
// there.
bool ItemPath(const FSSpec& inItem, std::string& outPath)
{
    FSRef ref;
    UInt8 path[1024];
    if (FSpMakeFSRef(&inItem, &ref) != noErr || FSRefMakePath(&ref, path, sizeof path) != noErr)
        return false;
    // Shown in the Mac Roman of the window's texts; a path with a character Mac Roman lacks is
    // shown as its bytes are.
    if (!platform::files::Utf8ToMacRoman(reinterpret_cast<const char*>(path), outPath))
        outPath = reinterpret_cast<const char*>(path);
    return !outPath.empty();
}

bool FolderSpec(SInt16 inDomain, OSType inType, FSSpec& outSpec)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (FindFolder(inDomain, inType, false, &volume, &folder) != noErr)
        return false;
    const unsigned char folderItself[1] = {0};
    return FSMakeFSSpec(volume, folder, folderItself, &outSpec) == noErr;
}

} // namespace

bool ShowPath(LView* inView, PaneIDT inPane, const FSSpec& inItem, SInt16 inMargin, ResIDT inTextTraits)
{
    LPane* pane = inView ? inView->FindPaneByID(inPane) : nullptr;
    std::string path;
    if (!pane || !ItemPath(inItem, path))
        return false;
    Str255 text{};
    text[0] = UInt8(std::min<size_t>(path.size(), 255));
    std::memcpy(text + 1, path.data(), text[0]);
    SDimension16 size{};
    pane->GetFrameSize(size);
    {
        StTextState saved;
        pane->FocusDraw();
        UTextTraits::SetPortTextTraits(inTextTraits);
        TruncString(SInt16(std::max(0, size.width - inMargin)), text, truncMiddle);
    }
    pane->SetDescriptor(text);
    return true;
}

bool DefaultChooserLocation(const FSSpec& inCurrent, FSSpec& outLocation)
{
    if (inCurrent.name[0] != 0) {
        outLocation = inCurrent;
        return true;
    }
    return FolderSpec(kSystemDomain, kSystemSoundsFolderType, outLocation) ||
           FolderSpec(kOnSystemDisk, kDesktopFolderType, outLocation);
}

} // namespace itempaths
