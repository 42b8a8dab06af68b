// The source controller's operations that the protocol manager calls, until the controller is
// built: each answers an error, so an open fails at Initialize with TWRC_FAILURE and nothing is
// left behind. The test frameworks link a test double of these instead.
#include "framework/twain/CFIop.h"

namespace {

constexpr SInt16 kNotBuilt = unimpErr;

} // namespace

CFIop::CFIop(CIopNotifyProc notify) : CIop(notify) {}

CFIop::~CFIop() = default;

SInt16 CIop::Initialize() { return kNotBuilt; }
SInt16 CIop::Enable() { return kNotBuilt; }
void CIop::Disable() {}
TW_UINT16 CFIop::GetImageInfo(TW_IMAGEINFO*) { return TWRC_FAILURE; }
TW_UINT16 CIop::ImageMemXfer(TW_IMAGEMEMXFER*) { return TWRC_FAILURE; }
SInt16 CIop::GetPendingGet(unsigned short*) { return kNotBuilt; }
SInt16 CIop::GetPendingXfer(unsigned short*) { return kNotBuilt; }
SInt16 CIop::GetPendingReset() { return kNotBuilt; }
SInt16 CFIop::SetupCapabilities() { return kNotBuilt; }
bool CIop::IsDsEvent(EventRecord*) { return false; }
void CIop::ProcessNextEvent(EventRecord*) {}

bool CIop::OpenUserInterface() { return false; }
SInt16 CIop::ShowUserInterface() { return -1; }
void CIop::SaveUIFile() {}
void CIop::CloseUserInterface() {}
void CIop::CloseDriver() {}
TW_UINT16 CIop::SetupMemXfer(TW_SETUPMEMXFER*) { return TWRC_FAILURE; }
TW_UINT16 CIop::ImageNativeXfer(PicHandle*) { return TWRC_FAILURE; }
TW_UINT16 CIop::ImageFileXfer(TW_SETUPFILEXFER2*) { return TWRC_FAILURE; }
void CIop::DelImagePctTmpFile() {}
SInt16 CIop::SetUIOffCapabilities() { return kNotBuilt; }
