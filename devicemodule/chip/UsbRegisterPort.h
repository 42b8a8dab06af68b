// The procedural register-port operations over the same vendor requests as UsbScan, offered
// beside it. Boolean results unless said otherwise.
#pragma once

#include "platform/core/MacTypes.h"

int UsbWriteCommand(UInt8 code, UInt8 index, UInt8 length, UInt8* data);
int UsbReadCommand(UInt8 code, UInt8 length, UInt8* data);
int USBIF_WriteRegisterPortAddr(UInt8 reg);
int EppAddrWrite(UInt8 reg);
int USBIF_WriteRegisterPortData(UInt8 value);
int USBIF_WriteRegisterData(UInt8 reg, UInt8 value);
int USBIF_ReadRegisterData(UInt8 reg, UInt8* value);
int USBIF_WriteUSBRegister(UInt8 reg, UInt8 value);
int USBIF_GetConnectionType(UInt8* type);
int USBIF_GLGpioRead();  // the GPIO byte, or -1
int USBIF_SetSDRamStartAddress(UInt32 addr);
int USBIF_WriteMultiByteData(UInt8 reg, const UInt8* data, UInt32 count);
// Bulk transfers through port 0x24 in chunks of 0xFF00 bytes, each announced by its own header.
int UsbBulkOutTransfer(UInt8* data, UInt32 length);
int UsbBulkInTransfer(UInt8* data, UInt32 length);
int USBIF_BlockDataWrite(UInt8* data, UInt32 length, UInt8 unused);
int USBIF_BlockDataRead(UInt8* data, UInt32 length, UInt8 unused);
int USBIF_CloseHandle();
