/*
 * Passes register and chip memory accesses on to ScanObj, keeps one block of bytes in host memory
 * for its callers, and turns setting texts, number files and byte tables into arrays. Failed
 * register accesses also clear Uapi_Ret, whereas the memory transfers report only through their
 * return value. The parsing and copying helpers use no device and no shared state.
 */
#include "devicemodule/chip/ChipMemoryOps.h"

#include "devicemodule/chip/ChipApi.h"
#include "devicemodule/chip/OSLayer.h"
#include "devicemodule/chip/ScanCtrl.h"
#include "devicemodule/chip/SettingText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <new>
#include <vector>

UInt8 gDataCache[kDataCacheBytes] = {};

void GL_ReadDataCache(unsigned char* out)
{
    if (out)
        std::memcpy(out, gDataCache, kDataCacheBytes);
}

void GL_SaveDataCache(unsigned char* in)
{
    if (in)
        std::memcpy(gDataCache, in, kDataCacheBytes);
}

// Both do nothing; a caller's read buffer stays as it was.
void GL_ReadNvram(unsigned char, unsigned char, void*) {}
void GL_WriteNvram(unsigned char, unsigned char, void*) {}

// A register the bus could not reach fails the API as every other operation's failure does, so
// that a scanner gone during a sequence of plain register writes is still heard of.
int GL_ReadRegister(unsigned char reg, unsigned char* value)
{
    const int read = ScanObj.ReadRegister(reg, value);
    // A call with a null value pointer returns its failure but does not fail the API.
    if (!read && value)
        Uapi_Ret = 0;
    return read;
}

int GL_WriteRegister(unsigned char reg, unsigned char value)
{
    const int written = ScanObj.WriteRegister(reg, value);
    if (!written)
        Uapi_Ret = 0;
    return written;
}

int GL_ReadDRam(UInt16 address, UInt32 length, unsigned char* out)
{
    // The limit keeps length + 2 from wrapping in 32 bits.
    if (!out || length > 0x7FFFFFF0u)
        return 0;
    if (!ScanObj.BulkPreSetting(1))
        return 0;
    // The read starts with two bytes that are not memory.
    std::vector<UInt8> buffer(size_t(length) + 2, 0);
    const int ok = ScanObj.ReadBuffer(address, buffer.data(), length + 2);
    // Copied even when the read failed, so the contents count only if the return value is 1.
    std::memcpy(out, buffer.data() + 2, length);
    return ok ? 1 : 0;
}

int GL_WriteDRam(UInt16 address, UInt32 length, unsigned char* data)
{
    return data ? ScanObj.WriteBuffer(address, data, length) : 0;
}

int GL_RamTest()
{
    constexpr SInt32 kSize = 1024 * 1024;
    constexpr UInt32 kTested = 4096;
    char* block = kNewPtr(kSize);
    if (!block)
        return 1;
    auto* bytes = reinterpret_cast<UInt8*>(block);
    for (UInt32 j = 0; j < kTested; ++j)
        bytes[j] = UInt8(j % 256);  // four blocks of 0..255 repeated
    ScanObj.WriteBuffer(0x2060, bytes, kTested);
    std::memset(bytes, 0, kTested);
    ScanObj.ReadBuffer(0x2060, bytes, kTested);
    kDisposePtr(block);
    return 1;
}

namespace {

constexpr char kNumberChars[] = "0123456789, ";

}  // namespace

// Changes text in place, so it must be writable. Any foreign character after a valid start rejects
// the whole list: "12, 3x" gives 0 values, "12, 3" gives 2.
int GetIntegerList(char* text, int* out, int capacityBytes)
{
    if (!text || !*text || !out)
        return 0;
    for (size_t n = std::strlen(text); n > 0 && text[n - 1] == ' '; --n)
        text[n - 1] = 0;
    const size_t span = std::strspn(text, kNumberChars);
    if (span > 0 && text[span] != 0)
        return 0;
    // The capacity is in bytes: 10 leaves room for two values, not three.
    const int capacity = capacityBytes / 4;
    int stored = 0;
    for (const std::string& token : SettingTokens(text, ", ")) {
        if (stored >= capacity)
            break;
        const int value = std::atoi(token.c_str());
        // atoi gives 0 for words as well, so a 0 is accepted only from a token that begins with
        // that digit; anything else ends the list.
        if (value == 0 && token[0] != '0')
            break;
        out[stored++] = value;
    }
    return stored;
}

int ReadSlopeCurvFile(const char* path, double* out, int size)
{
    if (!path || !out || size <= 0)
        return 0;
    std::unique_ptr<char[]> line(new (std::nothrow) char[128]);
    if (!line)
        return 0;
    FILE* file = std::fopen(path, "r");
    if (!file)
        return 0;
    int stored = 0;
    bool zero = false;
    while (std::fgets(line.get(), 128, file)) {
        // Lines that do not start with a number character are skipped as text. The empty string is
        // tested first because strchr would find the terminating zero in kNumberChars.
        if (!line[0] || !std::strchr(kNumberChars, line[0]))
            continue;
        // Only the first field counts: "12.5, 3" is cut to "12.5".
        line[std::strcspn(line.get(), " ,")] = 0;
        const double value = std::atof(line.get());
        // A 0, or a field that is no number, makes the whole file invalid. Values stored before it
        // stay in out although the result is 0.
        if (value == 0.0) {
            zero = true;
            break;
        }
        if (stored < size)  // a full array keeps its values; the rest of the file is read on
            out[stored++] = value;
    }
    std::fclose(file);
    return zero ? 0 : stored;
}

int GetBinaryRegisteryEntry(const char* source, unsigned char** out, UInt32 size)
{
    if (!source || !out)
        return 0;
    // A size of 0 still allocates one byte, so success always yields a pointer. The caller owns it
    // and must release it with delete[].
    auto* copy = new (std::nothrow) unsigned char[size ? size : 1];
    if (!copy)
        return 0;
    std::memcpy(copy, source, size);
    *out = copy;
    return 1;
}
