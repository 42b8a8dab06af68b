// The binding to the USB transport bundle Pondrel: loaded at run time from a path, its five
// entry points bound by name, and the scanner opened through it. Every vendor request goes
// through the entry points below and the handle gScannerHandle.
#pragma once

#include "devicemodule/chip/PondrelTypes.h"
#include "platform/cf/CFBundle.h"

extern CFURLRef gBundleURL;
extern CFBundleRef gBundleRef;
extern OpenUSBScannerDriverProc mPfnOpenUSBScannerDriver;
extern CloseUSBScannerDriverProc mPfnCloseUSBScannerDriver;
extern SendCommandProc mPfnSendCommand;
extern SendReadProc mPfnSendRead;
extern SendWriteProc mPfnSendWrite;
// Bound when the bundle has it: ends a bulk read in flight at once (a cancelled scan).
extern AbortReadProc mPfnAbortRead;
// The open scanner context; null while no scanner is open (every request then fails with 155).
extern SScannerHandle gScannerHandle;

// path: the transport bundle's folder, a Mac path (items below /Library resolve under the root
// the domains map onto). 1 when the bundle is loaded and all five entry points are bound; on
// failure nothing stays loaded.
int load_driver(const char* path);
// Unloads and releases the bundle; a second call does nothing.
void unload_driver();

// The bound entry points. Called while no bundle is bound they fail (null, or status 155)
// instead of calling through a null pointer.
SScannerHandle OpenUSBScannerDriver(SScannerUSBDesc* descP);
void CloseUSBScannerDriver(SScannerContext* context);
ErrStat SendCommand(SScannerContext* context, CommandBlock* command);
ErrStat SendRead(SScannerContext* context, UInt8* buffer, UInt32* ioCount);
ErrStat SendWrite(SScannerContext* context, UInt8* buffer, UInt32 count);
// Does nothing with a bundle that has no AbortRead.
void AbortRead(SScannerContext* context);

// Binds the bundle at path and opens the scanner of the module's vendor and product id into
// gScannerHandle. 1 found; 0 not found, and then nothing stays open or loaded.
int USBIF_FindScanner(const char* path);
// Closes the scanner (when open) and unbinds the bundle: the driver's termination.
void USBIF_CloseScanner();
