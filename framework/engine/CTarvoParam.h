// The image-processing parameter file ("LVIPPDEF"), read whole into one block that all its
// users share through a reference count: the first CTarvoParam reads the file, the last frees
// it. The source controller holds one from enable to disable, so the file is read once each
// time the source is enabled; the final-image pipeline and the image operations that need
// parameters hold their own (StReadParamFile) and hand GetData and GetDataSize to the filter
// libraries, which parse the blocks inside.
#pragma once

#include "framework/engine/CRefCount.h"
#include "platform/core/MacTypes.h"

// Errors of the reader besides the File Manager's.
enum : SInt16 {
    kParamFileBadMagic = -1,     // the first eight bytes are not "LVIPPDEF"
    kParamFileNoMemory = -2,     // no block of the file's size could be had
    kParamFileShort = -3,        // the file is shorter than its header says, or the read failed
};

// The file (item 1 of STR# 16060, of 16061 for the second model) in the driver's preferences
// folder, the local domain's first: the block, its size and error 0; or null with the error
// set. Without a source controller null, with both outputs unchanged.
void* ReadParamFile(UInt32* size, SInt16* err);
// The reader proper, on a named file in a folder. The size written into the header is checked
// against the file's length before anything is allocated; the size output is set only with a
// block.
void* ReadParamFileFrom(SInt16 volume, SInt32 folder, ConstStr255Param name, UInt32* size, SInt16* err);

class CTarvoParam {
public:
    // The first live object reads the file; a failed read is not retried while any lives.
    CTarvoParam();
    // The last one frees the block.
    ~CTarvoParam();
    CTarvoParam(const CTarvoParam&) = delete;
    CTarvoParam& operator=(const CTarvoParam&) = delete;

    static void* GetData() { return sData; }
    static UInt32 GetDataSize() { return sDataSize; }
    static SInt16 GetError() { return sErr; }

private:
    static CRefCount sReference;
    static void* sData;
    static UInt32 sDataSize;
    static SInt16 sErr;
};

// One CTarvoParam for a scope.
class StReadParamFile {
public:
    StReadParamFile() : m_param(new CTarvoParam) {}
    ~StReadParamFile() { delete m_param; }
    StReadParamFile(const StReadParamFile&) = delete;
    StReadParamFile& operator=(const StReadParamFile&) = delete;

    void* GetData() const { return CTarvoParam::GetData(); }
    UInt32 GetDataSize() const { return CTarvoParam::GetDataSize(); }
    SInt16 GetError() const { return CTarvoParam::GetError(); }

private:
    CTarvoParam* m_param;
};
