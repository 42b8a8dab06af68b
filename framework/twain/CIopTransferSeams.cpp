// The native and file transfers the protocol manager calls, until they are built: each
// answers a failure. The state-test framework links a test double of these instead.
#include "framework/twain/CIop.h"

TW_UINT16 CIop::ImageNativeXfer(PicHandle*) { return TWRC_FAILURE; }
TW_UINT16 CIop::ImageFileXfer(TW_SETUPFILEXFER2*) { return TWRC_FAILURE; }
void CIop::DelImagePctTmpFile() {}
