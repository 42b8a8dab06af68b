// The COM-style interface layout of CoreFoundation plug-ins: an interface is a pointer to a
// pointer to a table whose first entries are a reserved pointer, QueryInterface, AddRef and
// Release.
#pragma once

#include "platform/cf/CFUUID.h"

using HRESULT = SInt32;
using ULONG = UInt32;
using LPVOID = void*;
using REFIID = CFUUIDBytes;

constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
constexpr HRESULT E_NOTIMPL = HRESULT(0x80000001u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x80000002u);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80000003u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80000004u);
constexpr HRESULT E_POINTER = HRESULT(0x80000005u);
constexpr HRESULT E_HANDLE = HRESULT(0x80000006u);
constexpr HRESULT E_ABORT = HRESULT(0x80000007u);
constexpr HRESULT E_FAIL = HRESULT(0x80000008u);
constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80000009u);

// The first members of every interface table.
#define IUNKNOWN_C_GUTS                                                  \
    void* _reserved;                                                     \
    HRESULT (*QueryInterface)(void* thisPointer, REFIID iid, LPVOID* ppv); \
    ULONG (*AddRef)(void* thisPointer);                                  \
    ULONG (*Release)(void* thisPointer)

struct IUnknownVTbl {
    IUNKNOWN_C_GUTS;
};
static_assert(offsetof(IUnknownVTbl, QueryInterface) == 1 * sizeof(void*));
static_assert(offsetof(IUnknownVTbl, AddRef) == 2 * sizeof(void*));
static_assert(offsetof(IUnknownVTbl, Release) == 3 * sizeof(void*));

// 00000000-0000-0000-C000-000000000046
#define kIUnknownUUID                                                                                     \
    CFUUIDGetConstantUUIDWithBytes(kCFAllocatorSystemDefault, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, \
                                   0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)
#define IUnknownUUID kIUnknownUUID
