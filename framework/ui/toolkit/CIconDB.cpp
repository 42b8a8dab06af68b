#include "framework/ui/toolkit/CIconDB.h"

#include "platform/powerplant/LBevelButton.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/TArrayIterator.h"
#include "platform/powerplant/UMemoryMgr.h"
#include "platform/powerplant/UResourceMgr.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "platform/ui/Controls.h"

CIconDB* CIconDB::sIconDB = nullptr;

CIconDB::CIconDB(OSType inCreator, SInt16 inRefNum) : mCreator(inCreator)
{
    const SInt16 refNum = inRefNum == -1 ? CurResFile() : inRefNum;
    mRefNum = refNum;
    if (platform::resources::SpecOfResourceFile(refNum, mFileSpec) != noErr)
        mFileSpec = FSSpec{};  // an empty name: nothing can be registered from it
    sIconDB = this;
}

CIconDB::~CIconDB()
{
    if (sIconDB == this)
        sIconDB = nullptr;
    TArrayIterator<SIconDBEntry> iterator(*this);
    SIconDBEntry entry{};
    while (iterator.Next(entry)) {
        UnregisterIconRef(mCreator, OSType(entry.iconID));
        ReleaseIconRef(entry.icon);  // the reference registering handed out
    }
}

void CIconDB::RegisterIcons(SInt32 inCount, const SInt32* inIDs)
{
    if (!inIDs)
        return;
    for (SInt32 i = 0; i < inCount; ++i) {
        IconRef icon = nullptr;
        if (RegisterIconRefFromResource(mCreator, OSType(inIDs[i]), &mFileSpec, SInt16(inIDs[i]), &icon) != noErr ||
            !icon)
            icon = RegisterFromOpenFile(inIDs[i]);
        if (icon)
            AddItem(SIconDBEntry{inIDs[i], icon});
    }
}

// A bundle keeps its resources in a data fork, which cannot be opened again by its FSSpec as a
// resource fork: the icon is then read from the file that is open already, its family with the
// colour icons of its id beside it (the family alone may give only the black-and-white one).
IconRef CIconDB::RegisterFromOpenFile(SInt32 inID)
{
    if (mRefNum == -1)
        return nullptr;
    StCurResFile current(mRefNum);
    Handle family = Get1Resource(kIconFamilyType, SInt16(inID));
    if (!family)
        return nullptr;
    ReleaseResource(family);
    IconRef icon = nullptr;
    const OSErr err = RegisterIconRefFromResource(mCreator, OSType(inID), nullptr, SInt16(inID), &icon);
    return err == noErr ? icon : nullptr;
}

IconRef CIconDB::GetIcon(SInt32 inID) const
{
    StHandleLocker locker(GetItemsHandle());
    TArrayIterator<SIconDBEntry> iterator(*this);
    SIconDBEntry entry{};
    while (iterator.Next(entry))
        if (entry.iconID == inID)
            return entry.icon;
    return nullptr;
}

void UIcons::SetIcon(LView* inView, PaneIDT inPaneID, SInt32 inIconID)
{
    auto* control = dynamic_cast<LControl*>(inView ? inView->FindPaneByID(inPaneID) : nullptr);
    CIconDB* registry = CIconDB::GetIconDB();
    if (!control || !registry)
        return;
    if (IconRef icon = registry->GetIcon(inIconID)) {
        // The whole content record: on this host it is larger than its 6 bytes of old.
        ControlButtonContentInfo content{};
        content.contentType = kControlContentIconRef;
        content.u.iconRef = icon;
        control->SetDataTag(0, kControlBevelButtonContentTag, sizeof content, &content);
    }
    if (dynamic_cast<LBevelButton*>(control)) {
        SInt16 alignment = kControlBevelButtonAlignCenter;
        control->SetDataTag(0, kControlBevelButtonGraphicAlignTag, sizeof alignment, &alignment);
    }
}

CLVIconControl::CLVIconControl(LStream* inStream, ClassIDT inImpID) : LIconControl(inStream, inImpID) {}

CLVIconControlImp::CLVIconControlImp(LStream* inStream) : LAMControlImp(inStream) {}

void CLVIconControlImp::MakeMacControl(ConstStringPtr inTitle, SInt32 inRefCon)
{
    mControlKind = kIconRefNoTrackKind;
    LAMControlImp::MakeMacControl(inTitle, inRefCon);
}
