// The transfer operations the protocol manager calls (memory, native and file transfers,
// pending transfers, the set-up of a scan without the user interface), until the transfers are
// built: each answers a failure, so an enabled source cannot transfer yet. The state-test
// framework links a test double of these instead.
#include "framework/twain/CIop.h"

SInt16 CIop::GetPendingGet(unsigned short*) { return unimpErr; }
SInt16 CIop::GetPendingXfer(unsigned short*) { return unimpErr; }
SInt16 CIop::GetPendingReset() { return unimpErr; }
TW_UINT16 CIop::SetupMemXfer(TW_SETUPMEMXFER*) { return TWRC_FAILURE; }
TW_UINT16 CIop::ImageMemXfer(TW_IMAGEMEMXFER*) { return TWRC_FAILURE; }
TW_UINT16 CIop::ImageNativeXfer(PicHandle*) { return TWRC_FAILURE; }
TW_UINT16 CIop::ImageFileXfer(TW_SETUPFILEXFER2*) { return TWRC_FAILURE; }
void CIop::DelImagePctTmpFile() {}
SInt16 CIop::SetUIOffCapabilities() { return unimpErr; }
