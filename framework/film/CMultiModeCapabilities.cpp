// The client's capabilities around a run, and the parameter files a run needs. A run rewrites
// the resolution, the frame, the pixel type and the filters for every area; the values the
// client had when the run started are taken once and put back once, whatever the run wrote.
#include "framework/film/CMultiMode.h"

#include "framework/engine/CCommonRoutine.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/MultiModeSupport.h"
#include "platform/core/MacErrors.h"
#include "platform/resources/MacResources.h"

#include <cstring>

using namespace multicaps;

namespace {

constexpr SInt16 kDetectorFiles = 16200;
constexpr SInt16 kItemThresholdFile = 3;
constexpr SInt16 kItemBinarizeFile = 5;
constexpr SInt16 kItemMultiCropFile = 6;
constexpr UInt32 kFileMultiCrop = 0x10000;
constexpr UInt32 kFileThreshold = 0x40000;
constexpr UInt32 kFileBinarize = 0x80000;

// After the settings record: ICAP_ORIENTATION and the mirror flag, then what the run writes
// that the record does not hold: pixel type, bit depth, scaling, scale and the frame.
struct SHeldTail {
    UInt32 orientation;
    UInt32 mirror;
    UInt32 pixelType;
    UInt32 bitDepth;
    UInt32 xScaling;
    UInt32 scale;
    double frame[4];  // top, left, bottom, right
};
constexpr UInt32 kFrameCaps[4] = {kFrameTop, kFrameLeft, kFrameBottom, kFrameRight};

UInt32 RecordSize()
{
    CIop* iop = CIop::GetIop();
    return iop ? iop->GetLVCapDataSize() : 0;
}

void ItemName(SInt16 index, Str255 name)
{
    StCurResAndSetLVResFile driverResources;
    name[0] = 0;
    GetIndString(name, kDetectorFiles, index);
}

} // namespace

SInt16 CMultiMode::AllocateCapDataBuff()
{
    FreeCapDataBuff();
    const UInt32 size = RecordSize() + UInt32(sizeof(SHeldTail));
    mCapData = reinterpret_cast<UInt8*>(kNewPtr(SInt32(size)));
    if (!mCapData)
        return memFullErr;
    mCapDataSize = size;
    return noErr;
}

void CMultiMode::FreeCapDataBuff()
{
    kDisposePtr(reinterpret_cast<char*>(mCapData));
    mCapData = nullptr;
    mCapDataSize = 0;
    mCapsSaved = 0;
}

void CMultiMode::GetSavedCapabilities()
{
    CIop* iop = CIop::GetIop();
    if (mCapsSaved || !mCapData || !iop)
        return;
    const UInt32 size = RecordSize();
    if (size + sizeof(SHeldTail) > mCapDataSize || !iop->SaveCapabilitiesSelf(mCapData))
        return;
    SHeldTail tail{};
    tail.orientation = caps::Raw(ICAP_ORIENTATION);
    tail.mirror = caps::Raw(kMirror);
    tail.pixelType = caps::Raw(ICAP_PIXELTYPE);
    tail.bitDepth = caps::Raw(ICAP_BITDEPTH);
    tail.xScaling = caps::Raw(ICAP_XSCALING);
    tail.scale = caps::Raw(kScale);
    for (int i = 0; i < 4; ++i)
        tail.frame[i] = caps::Double(kFrameCaps[i]);
    std::memcpy(mCapData + size, &tail, sizeof tail);
    mCapsSaved = 1;
}

void CMultiMode::PutSavedCapabilities()
{
    CIop* iop = CIop::GetIop();
    if (!mCapsSaved || !mCapData || !iop)
        return;
    // The film kind keeps the run's value.
    const UInt32 autoBright = caps::Raw(ICAP_AUTOBRIGHT);
    iop->LoadCapabilitiesSelf(mCapData);
    SHeldTail tail;
    std::memcpy(&tail, mCapData + RecordSize(), sizeof tail);
    caps::SetRaw(ICAP_ORIENTATION, tail.orientation);
    caps::SetRaw(kMirror, tail.mirror);
    caps::SetRaw(ICAP_PIXELTYPE, tail.pixelType);
    caps::SetRaw(ICAP_BITDEPTH, tail.bitDepth);
    caps::SetRaw(ICAP_XSCALING, tail.xScaling);
    caps::SetRaw(kScale, tail.scale);
    for (int i = 0; i < 4; ++i)
        CCapMgr::SetCapValue(kFrameCaps[i], CapValue(&tail.frame[i]), kCapNoType);
    caps::SetRaw(ICAP_AUTOBRIGHT, autoBright);
    mCapsSaved = 0;
}

SInt16 CMultiMode::DoCheckNecessaryFile()
{
    CIop* iop = CIop::GetIop();
    if (!iop)
        return fnfErr;
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (kFindPrefDriverFolder(&volume, &folder, true) == noErr) {
        Str255 name;
        ItemName(kItemMultiCropFile, name);
        FSSpec spec{};
        const bool found = name[0] != 0 && FSMakeFSSpec(volume, folder, name, &spec) == noErr;
        iop->SetFileExistence(kFileMultiCrop, found, name);
    }
    {
        STHRESHOLD_DATA threshold{};
        Str255 name;
        ItemName(kItemThresholdFile, name);
        iop->SetFileExistence(kFileThreshold, GetFileThreshold(threshold) == noErr, name);
    }
    {
        SBinalizeThrData binarize{};
        Str255 name;
        ItemName(kItemBinarizeFile, name);
        iop->SetFileExistence(kFileBinarize, GetBinalizeData(binarize) == noErr, name);
    }
    return iop->ExistTheFile(kFileMultiCrop | kFileThreshold | kFileBinarize) ? SInt16(noErr) : SInt16(fnfErr);
}
