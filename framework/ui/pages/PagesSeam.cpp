// The two pages and the advanced page's main section until they are built: the pages are the
// window's panels with nothing of their own inside, and every operation the window's start-up
// calls on them changes nothing. The simple page's aspect button shows its icon.
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/toolkit/CIconDB.h"

CLumivastUI* CPageSimple::sMainUI = nullptr;
CLumivastUI* CPageAdvanced::sMainUI = nullptr;

CPageSimple::CPageSimple(LStream* inStream) : LView(inStream) {}
CPageSimple::~CPageSimple() = default;
void CPageSimple::FinishCreateSelf()
{
    if (FindPaneByID('sAsp'))
        UIcons::SetIcon(this, 'sAsp', 20400);
}
void CPageSimple::ListenToMessage(MessageT, void*) {}
void CPageSimple::HandleMessage(int32_t, uintptr_t, uintptr_t) {}
void CPageSimple::Initialize() {}
void CPageSimple::InitializeSetting() {}

CPageAdvanced::CPageAdvanced(LStream* inStream) : LView(inStream) {}
CPageAdvanced::~CPageAdvanced() { delete mAdvMain; }
void CPageAdvanced::FinishCreateSelf()
{
    if (!mAdvMain)
        mAdvMain = new CAdvMain(this);
}
void CPageAdvanced::Initialize() {}
void CPageAdvanced::ListenToMessage(MessageT, void*) {}
void CPageAdvanced::HandleMessage(int32_t, uintptr_t, uintptr_t) {}

CAdvMain::CAdvMain(CPageAdvanced*) {}
CAdvMain::~CAdvMain() = default;
void CAdvMain::ListenToMessage(MessageT, void*) {}
void CAdvMain::HandleMessage(int32_t, uintptr_t, uintptr_t) {}
void CAdvMain::InitializeSetting() {}
void CAdvMain::SetUnitsFlag(UInt32) {}
void CAdvMain::ResetSavedCrop() {}
void CAdvMain::OnCropChanged(const TRect<double>*) {}
void CAdvMain::SettingKeepProIcon(unsigned char) {}
void CAdvMain::ResetAGSetting(unsigned char, unsigned char) {}
