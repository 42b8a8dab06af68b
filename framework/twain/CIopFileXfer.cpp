// The file and native transfers. The file transfer pulls the image through the memory transfer
// into a buffer of its own and hands every strip to the picture exporter, which writes a PICT
// file where the client says; the native transfer runs a file transfer into "~LVImage.tmp" in
// the driver's private temporary folder and gives the client that picture as a handle.
#include "framework/engine/CScanner.h"
#include "framework/engine/PrivateTempFiles.h"
#include "framework/engine/ShowMessage.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CPictExporter.h"
#include "framework/twain/CapReading.h"
#include "framework/twain/MemXferLayout.h"
#include "framework/twain/NativePicture.h"
#include "framework/twain/TPM.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/core/MacTime.h"
#include "platform/powerplant/PPTypes.h"
#include "platform/powerplant/UException.h"

#include <memory>

namespace {

const unsigned char kImageTmpName[] = "\x0C~LVImage.tmp";
// A file held open elsewhere is tried again each second, three more times.
constexpr int kBusyRetries = 3;
constexpr UInt32 kBusyWaitTicks = 60;

struct PtrDisposer {
    void operator()(char* p) const { DisposePtr(p); }
};
using TransferBuffer = std::unique_ptr<char, PtrDisposer>;

// The preferred size, else the largest, else the smallest; null when none can be had.
TransferBuffer NewTransferBuffer(const TW_SETUPMEMXFER& sizes, UInt32& length)
{
    for (const UInt32 size : {sizes.Preferred, sizes.MaxBufSize, sizes.MinBufSize}) {
        if (size == 0 || size > 0x7FFFFFFF)
            continue;
        if (char* p = NewPtr(Size(size))) {
            length = size;
            return TransferBuffer(p);
        }
    }
    return nullptr;
}

// A transfer that went wrong: the client is told, the user sees why, and the driver ends
// itself afterwards.
TW_UINT16 FailTransfer(SInt16 error)
{
    tpm::sTwStatus = CIop::ScanErrorCondition(error);
    ShowMessage(error, nullptr, false, true);
    CIop::SetExitDriverFlag(0);
    return TWRC_FAILURE;
}

} // namespace

TW_UINT16 CIop::ImageFileXfer(TW_SETUPFILEXFER2* setup)
{
    TW_IMAGEINFO info{};
    if (const TW_UINT16 result = GetImageInfo(&info); result != TWRC_SUCCESS)
        return result;
    // Pictures take at most 8 bits a sample.
    if (info.BitsPerSample[0] > 8 || !setup || !setup->FileName) {
        tpm::sTwStatus = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    if (setup->Format != TWFF_PICT)
        Throw_(err_NilPointer);
    // Owned here on every path, a class-library exception included.
    const std::unique_ptr<CImageExporter> exporter = std::make_unique<CPictExporter>();

    TW_SETUPMEMXFER sizes{};
    SetupMemXfer(&sizes);
    UInt32 length = 0;
    const TransferBuffer buffer = NewTransferBuffer(sizes, length);
    if (!buffer) {
        const OSErr err = MemError();
        Throw_(err != noErr ? err : OSErr(memFullErr));
    }
    TW_IMAGEMEMXFER strip{};
    strip.Memory = TW_MEMORY{TWMF_DSOWNS | TWMF_POINTER, length, buffer.get()};

    FSSpec file{};
    OSErr err = FSMakeFSSpec(setup->VRefNum, SInt32(setup->parID), static_cast<ConstStr255Param>(setup->FileName),
                             &file);
    if (err == fnfErr)
        err = noErr;
    if (err == noErr)
        err = exporter->Create(file, info, UInt16(caps::U32(ICAP_PIXELFLAVOR)));
    if (err != noErr) {
        exporter->Terminate(1);
        return FailTransfer(err);
    }

    TW_UINT16 result = TWRC_SUCCESS;
    SInt16 writeError = noErr;
    do {
        result = ImageMemXfer(&strip);
        if (strip.Rows != 0 && strip.BytesWritten != 0)
            exporter->PutStrip(reinterpret_cast<unsigned char*>(buffer.get()), strip);
        // A file that cannot take the picture stops the scan at the next strip.
        if (writeError == noErr && (writeError = exporter->GetError()) != noErr && m_scanner)
            m_scanner->SetScanError(writeError);
    } while (result == TWRC_SUCCESS);
    // A file cut short by a failed write is no picture: it goes, and the transfer fails.
    exporter->Terminate(writeError != noErr);
    if (writeError == noErr && (writeError = exporter->GetError()) != noErr)
        FSpDelete(&file);
    return writeError != noErr ? FailTransfer(writeError) : result;
}

TW_UINT16 CIop::ImageNativeXfer(PicHandle* picture)
{
    if (!picture) {
        tpm::sTwStatus = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    DelImagePctTmpFile();
    // The file goes whatever happens, an exception included.
    struct StRemoveImageTmpFile {
        CIop& iop;
        ~StRemoveImageTmpFile() { iop.DelImagePctTmpFile(); }
    } removal{*this};
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (const OSErr err = kFindPrivateTempFolder(&volume, &folder); err != noErr)
        return FailTransfer(err);
    TW_SETUPFILEXFER2 setup{const_cast<unsigned char*>(kImageTmpName), TWTY_STR64, TWFF_PICT, volume,
                            TW_UINT32(folder)};
    TW_UINT16 result = ImageFileXfer(&setup);
    if (result == TWRC_XFERDONE) {
        FSSpec spec{};
        Handle handle = nullptr;
        OSErr err = FSMakeFSSpec(volume, folder, kImageTmpName, &spec);
        if (err == noErr)
            err = ReadNativePicture(spec, handle);
        if (err == noErr)
            *picture = reinterpret_cast<PicHandle>(handle);
        FSpDelete(&spec);
        if (err != noErr)
            result = FailTransfer(err);
    }
    return result;
}

void CIop::DelImagePctTmpFile()
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    FSSpec spec{};
    if (kFindPrivateTempFolder(&volume, &folder) != noErr || FSMakeFSSpec(volume, folder, kImageTmpName, &spec) != noErr)
        return;
    if (CImageExporter* exporter = CImageExporter::GetExporter(); exporter && exporter->WritesTo(spec))
        exporter->CloseFile();
    OSErr err = FSpDelete(&spec);
    for (int retry = 0; err == fBsyErr && retry < kBusyRetries; ++retry) {
        UInt32 ticks = 0;
        Delay(kBusyWaitTicks, &ticks);
        err = FSpDelete(&spec);
    }
    if (err != noErr && err != fnfErr)
        ShowMessage(err, nullptr, false, true);
}
