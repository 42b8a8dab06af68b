// The ids the test plug-in registers, shared by the plug-in and its test.
#pragma once

#include "platform/cf/CFPlugInCOM.h"

#define kTestPlugInFactoryIDText "4B2D3A10-5E6F-4C21-9A3B-7D8E9F0A1B2C"
#define kTestPlugInTypeIDText "A1B2C3D4-E5F6-4789-8ABC-DEF012345678"
#define kTestPlugInInterfaceIDText "0F1E2D3C-4B5A-4968-8776-655443322110"

// The interface the plug-in hands out: IUnknown first, then its own entries.
struct TestPlugInInterface {
    IUNKNOWN_C_GUTS;
    SInt32 (*Multiply)(void* thisPointer, SInt32 a, SInt32 b);
    UInt32 (*RetainCount)(void* thisPointer);
};
