// The driver's icons: icon families of a resource file registered once with Icon Services under
// a creator code, whose IconRefs the controls take. UIcons::SetIcon puts one into a control,
// and CLVIconControl shows one without tracking clicks.
#pragma once

#include "platform/files/MacFiles.h"
#include "platform/powerplant/LAMControlImp.h"
#include "platform/powerplant/LIconControl.h"
#include "platform/powerplant/TArray.h"
#include "platform/ui/IconServices.h"

class LView;

struct SIconDBEntry {
    SInt32 iconID;
    IconRef icon;
};

class CIconDB : public TArray<SIconDBEntry> {
public:
    // A reference number of -1 takes the current resource file.
    CIconDB(OSType inCreator, SInt16 inRefNum);
    ~CIconDB() override;
    CIconDB(const CIconDB&) = delete;
    CIconDB& operator=(const CIconDB&) = delete;

    // Each id serves as the icon type and, cut to 16 bits, as the icon family's resource id;
    // an id that cannot be registered is left out.
    void RegisterIcons(SInt32 inCount, const SInt32* inIDs);
    // Null when the id was not registered.
    IconRef GetIcon(SInt32 inID) const;
    const FSSpec& GetFileSpec() const { return mFileSpec; }
    OSType GetCreator() const { return mCreator; }

    // The registry built last, null when none is left.
    static CIconDB* GetIconDB() { return sIconDB; }

private:
    IconRef RegisterFromOpenFile(SInt32 inID);

    OSType mCreator;
    FSSpec mFileSpec{};
    SInt16 mRefNum = -1;
    static CIconDB* sIconDB;
};

class UIcons {
public:
    // Puts the registered icon into the control of the id; a bevel button's graphic is centred.
    static void SetIcon(LView* inView, PaneIDT inPaneID, SInt32 inIconID);
};

class CLVIconControl : public LIconControl {
public:
    static constexpr ClassIDT class_ID = 'LVic';
    CLVIconControl(LStream* inStream, ClassIDT inImpID = 'iLVi');
};

// An Appearance icon control that shows an IconRef and does not track.
class CLVIconControlImp : public LAMControlImp {
public:
    static constexpr ClassIDT class_ID = 'iLVi';
    static constexpr SInt16 kIconRefNoTrackKind = 325;
    explicit CLVIconControlImp(LStream* inStream = nullptr);
    void MakeMacControl(ConstStringPtr inTitle, SInt32 inRefCon) override;
};
