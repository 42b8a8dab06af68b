// Direct chip access for the scan procedures: registers, chip memory (DRAM), a host-side data
// cache, the non-volatile memory this chip has not; and three small text and data utilities.
// None of them touches the chip API's return status.
#pragma once

#include "platform/core/MacTypes.h"

constexpr int kDataCacheBytes = 256;
extern UInt8 gDataCache[kDataCacheBytes];

void GL_ReadDataCache(unsigned char* out);
void GL_SaveDataCache(unsigned char* in);
void GL_ReadNvram(unsigned char, unsigned char, void*);
void GL_WriteNvram(unsigned char, unsigned char, void*);
int GL_ReadRegister(unsigned char reg, unsigned char* value);
int GL_WriteRegister(unsigned char reg, unsigned char value);
int GL_ReadDRam(UInt16 address, UInt32 length, unsigned char* out);
int GL_WriteDRam(UInt16 address, UInt32 length, unsigned char* data);
int GL_RamTest();

// Decimal integers separated by commas and blanks; trailing blanks of text are cleared in
// place. At most capacityBytes / 4 values; how many were stored.
int GetIntegerList(char* text, int* out, int capacityBytes);
// One number a line from the file at path (a host path), at most size values; 0 for a
// missing file or a 0 value anywhere.
int ReadSlopeCurvFile(const char* path, double* out, int size);
// A new[] copy of size bytes of source in *out; 1.
int GetBinaryRegisteryEntry(const char* source, unsigned char** out, UInt32 size);
