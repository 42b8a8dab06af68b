/*
 * Carries one image from an open TWAIN source to the client by one of three routes: strips of rows
 * through a memory buffer, a picture handle, or a PICT file the source writes itself. Each route
 * asks for the image through TwainSession::Call and lets TWRC_CANCEL come back as a code, so that
 * a cancelled scan can be thrown as TransferCancelled and kept apart from a failure. The file
 * route works under a temporary name and renames at the end, after the transfer is known to have
 * succeeded.
 */
#include "Transfer.h"

#include "OutputFile.h"
#include "StripAssembly.h"

#include "platform/core/MacMemory.h"
#include "platform/files/Folders.h"
#include "platform/files/PosixBridge.h"
#include "platform/twain/TwainNames.h"
#include "platform/twain/TwainStrings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace twscan {
namespace {

// All bits set is TWAIN's mark for a 32-bit field that nobody filled in, so it must not be read as
// a size.
constexpr TW_UINT32 kDontCare32 = 0xFFFFFFFF;
constexpr size_t kLargestBuffer = 64u << 20;       // one strip buffer at most
// Widened before the shift: 16 << 30 is 2 to the 34th, more than a 32-bit int holds.
constexpr uint64_t kLargestImage = uint64_t(16) << 30;
// A source that hands out no rows for this long is taken as stuck.
constexpr auto kStallLimit = std::chrono::minutes(10);

// Takes the source's preferred size, else its maximum, else 1 MB, then raises that to the source's
// minimum and to one full row. With Preferred 32768, MinBufSize 65536 and rows of 7650 bytes the
// answer is 65536.
size_t ChooseBufferSize(const TW_SETUPMEMXFER& setup, size_t bytesPerRow)
{
    size_t size = 0;
    if (setup.Preferred != kDontCare32 && setup.Preferred != 0)
        size = setup.Preferred;
    else if (setup.MaxBufSize != kDontCare32 && setup.MaxBufSize != 0)
        size = setup.MaxBufSize;
    else
        size = 1 << 20;
    size = std::max<size_t>(size, setup.MinBufSize == kDontCare32 ? 0 : setup.MinBufSize);
    size = std::max(size, bytesPerRow); // at least one row per strip
    // The cap itself gives way to a wide row: rows of 70 MB get a 70 MB buffer, since a strip must
    // hold at least one.
    return std::min(size, std::max(kLargestBuffer, bytesPerRow));
}

// Does not return. No condition code is fetched, because a cancel is not a failure.
// TransferCancelled derives from TwainError, so a handler for it has to stand before one for
// TwainError.
void ThrowCancelled(TW_UINT32 DG, TW_UINT16 DAT)
{
    throw TransferCancelled(TwainTripletName(DG, DAT, MSG_GET) + ": the scan was cancelled (TWRC_CANCEL)",
                            TWRC_CANCEL, TWCC_SUCCESS);
}

} // namespace

void CheckImageInfo(const TW_IMAGEINFO& info)
{
    auto refuse = [](const std::string& why) {
        throw TwainError("DG_IMAGE / DAT_IMAGEINFO / MSG_GET: " + why, TWRC_FAILURE, TWCC_BUMMER);
    };
    if (info.ImageWidth <= 0 || info.ImageLength <= 0)
        refuse("the image has no size (" + std::to_string(info.ImageWidth) + " x " +
               std::to_string(info.ImageLength) + ")");
    if (info.Planar || info.Compression != TWCP_NONE)
        refuse("planar or compressed images are not supported");
    const int spp = info.SamplesPerPixel, bps = info.BitsPerSample[0];
    const bool bw = info.PixelType == TWPT_BW && spp == 1 && bps == 1;
    const bool gray = info.PixelType == TWPT_GRAY && spp == 1 && (bps == 8 || bps == 16);
    // The three channels must agree in depth because ImageFormat carries a single bitsPerSample,
    // taken from the first.
    const bool rgb = info.PixelType == TWPT_RGB && spp == 3 && (bps == 8 || bps == 16) &&
                     info.BitsPerSample[1] == bps && info.BitsPerSample[2] == bps;
    // BitsPerPixel has to match the samples as well: 3 samples of 16 bits must be stated as 48.
    if (!(bw || gray || rgb) || info.BitsPerPixel != spp * bps)
        refuse("unsupported pixel layout (" + std::to_string(info.PixelType) + ", " +
               std::to_string(spp) + " x " + std::to_string(bps) + " bits)");
    // Rows are rounded up to whole bytes before multiplying: 2550 pixels of 1 bit take 319 bytes,
    // so 3300 rows make 1,052,700.
    const uint64_t bytes = (uint64_t(info.ImageWidth) * info.BitsPerPixel + 7) / 8 *
                           uint64_t(info.ImageLength);
    if (bytes > kLargestImage)
        refuse("the image is larger than " + std::to_string(kLargestImage >> 30) + " GB");
}

ImageFormat ImageFormatOf(const TW_IMAGEINFO& info)
{
    // Must come before the casts below, which would turn a negative width or length into a huge
    // unsigned one.
    CheckImageInfo(info);
    ImageFormat image;
    image.width = uint32_t(info.ImageWidth);
    image.height = uint32_t(info.ImageLength);
    image.samplesPerPixel = info.SamplesPerPixel;
    image.bitsPerSample = info.BitsPerSample[0];
    image.xResolution = Fix32ToFloat(info.XResolution);
    image.yResolution = Fix32ToFloat(info.YResolution);
    return image;
}

void MemoryTransfer(TwainSession& session, const TW_IMAGEINFO& info, ProgressBar& progress,
                    RowSink& sink, const std::string& spillFolder)
{
    const ImageFormat image = ImageFormatOf(info);
    StripAssembly assembly(image, sink, spillFolder);

    TW_SETUPMEMXFER setup{};
    session.Call(true, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    std::vector<uint8_t> buffer(ChooseBufferSize(setup, image.BytesPerRow()));

    auto lastProgress = std::chrono::steady_clock::now();
    TW_UINT16 rc;
    do {
        // A fresh record for each strip, since the source overwrites its fields; the presets below
        // keep a field it left alone distinct from a real zero.
        TW_IMAGEMEMXFER strip{};
        strip.Compression = TW_UINT16(0xFFFF);
        strip.BytesPerRow = strip.Columns = strip.Rows = kDontCare32;
        strip.XOffset = strip.YOffset = strip.BytesWritten = kDontCare32;
        // The application owns this memory and the next call reuses it, so a strip's rows have to
        // be taken out by Add before the loop goes round.
        strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, TW_UINT32(buffer.size()),
                                 buffer.data()};
        // TWRC_XFERDONE arrives together with the last strip, so that strip is added like the
        // others before the loop condition ends the loop.
        rc = session.Call(true, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip,
                          {TWRC_XFERDONE, TWRC_CANCEL});
        if (rc == TWRC_CANCEL)
            ThrowCancelled(DG_IMAGE, DAT_IMAGEMEMXFER);
        if (strip.Rows == 0) {
            if (std::chrono::steady_clock::now() - lastProgress > kStallLimit)
                throw TwainError("DG_IMAGE / DAT_IMAGEMEMXFER / MSG_GET: the source delivered "
                                 "no rows for ten minutes",
                                 TWRC_FAILURE, TWCC_BUMMER);
            // In a do-while this jumps to the condition, so an empty strip that comes with
            // TWRC_XFERDONE still ends the loop.
            continue;
        }
        assembly.Add(strip, buffer.data(), buffer.size());
        lastProgress = std::chrono::steady_clock::now();
        // Pixels are turned into full-width rows, which also suits strips narrower than the image:
        // 1,275,000 pixels at width 2550 count as 500 rows.
        progress.Update(assembly.pixelsReceived() / image.width, image.height);
    } while (rc == TWRC_SUCCESS);
    assembly.Finish();
    progress.Update(image.height, image.height);
    progress.Finish();
}

Handle NativeTransfer(TwainSession& session)
{
    TW_HANDLE picture = nullptr;
    const TW_UINT16 rc = session.Call(true, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &picture,
                                      {TWRC_XFERDONE, TWRC_CANCEL});
    if (rc == TWRC_CANCEL)
        ThrowCancelled(DG_IMAGE, DAT_IMAGENATIVEXFER);
    // Call also lets plain TWRC_SUCCESS through, but only TWRC_XFERDONE means a finished picture
    // here. The handle is checked too, so the caller never receives a null one.
    if (rc != TWRC_XFERDONE || !picture || !IsValidHandle(picture))
        throw TwainError("DG_IMAGE / DAT_IMAGENATIVEXFER / MSG_GET: no picture handle",
                         TWRC_FAILURE, TWCC_BUMMER);
    return picture;
}

// Copies the picture behind 512 zero bytes, the header a PICT file starts with. The handle is not
// disposed of here and stays the caller's.
void WritePictFile(Handle picture, const std::string& path)
{
    const size_t size = size_t(GetHandleSize(picture));
    std::vector<uint8_t> file(512, 0);
    file.insert(file.end(), reinterpret_cast<uint8_t*>(*picture),
                reinterpret_cast<uint8_t*>(*picture) + size);
    std::string error;
    if (!WriteFileAtomically(path, file.data(), file.size(), error))
        throw TwainError(error, TWRC_FAILURE, TWCC_FILEWRITEERROR);
}

namespace {

// Where the source writes the picture: beside the target when that folder lies on a Mac volume
// (a Mac file name holds at most 63 characters, so a short temporary name), else in the user's
// temporary folder, from which the file is moved.
std::filesystem::path TransferFolder(const std::filesystem::path& target)
{
    // Only the error code matters: the conversion is a test of whether the folder can be named as
    // a Mac file.
    FSSpec spec{};
    const OSErr err = platform::files::SpecFromPath(target.parent_path().string(), spec);
    if (err == noErr)
        return target.parent_path();
    std::string temporary;
    if (platform::files::FolderPath(kUserDomain, kTemporaryFolderType, true, temporary) != noErr)
        throw TwainError("the output folder " + target.parent_path().string() +
                             " lies on no Mac volume and there is no temporary folder to write in",
                         TWRC_FAILURE, TWCC_FILEWRITEERROR);
    return temporary;
}

// The written file and its AppleDouble companion (the source gave it a type and creator; the
// output is a plain file) are removed.
void RemoveTransferred(const std::filesystem::path& file)
{
    // Errors are dropped because either file may be absent: this also runs before the transfer, to
    // clear the name, and after failures.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    std::filesystem::remove(file.parent_path() / ("._" + file.filename().string()), ignored);
}

// Puts the written file in place of the target: renamed when both lie on one file system, else
// copied beside the target under a temporary name and renamed, so that the target is never
// half written.
void MoveIntoPlace(const std::filesystem::path& written, const std::filesystem::path& target)
{
    std::error_code error;
    std::filesystem::rename(written, target, error);
    if (error == std::errc::cross_device_link) {
        // The copy lies in the target's own folder because a rename cannot cross file systems.
        const std::filesystem::path copy =
            target.parent_path() / (".~twscan-" + std::to_string(getpid()) + ".copy");
        error.clear();
        std::filesystem::copy_file(written, copy, std::filesystem::copy_options::overwrite_existing, error);
        if (!error)
            std::filesystem::rename(copy, target, error);
        if (error) {
            // A separate code, so that the cleanup does not overwrite the error reported below.
            std::error_code ignored;
            std::filesystem::remove(copy, ignored);
        }
    }
    // Needed after a successful rename too: the file has moved away, but its "._" companion is
    // still under the temporary name.
    RemoveTransferred(written);
    if (error)
        throw TwainError("cannot put the transferred file at " + target.string() + ": " + error.message(),
                         TWRC_FAILURE, TWCC_FILEWRITEERROR);
}

} // namespace

void FileTransferToPict(TwainSession& session, const std::string& path)
{
    // Made absolute so that a bare name such as scan.pict has a parent folder to work with.
    const std::filesystem::path target = std::filesystem::absolute(path);
    // The process id keeps two runs that write to the same folder from using one temporary file.
    const std::filesystem::path written =
        TransferFolder(target) / (".~twscan-" + std::to_string(getpid()) + ".pict");
    const std::string temporary = written.string();
    RemoveStaleTemporaryFiles(written.parent_path().string());
    // With a separate transfer folder, the target's folder is where MoveIntoPlace puts its own
    // temporary copy.
    if (written.parent_path() != target.parent_path())
        RemoveStaleTemporaryFiles(target.parent_path().string());
    RemoveTransferred(written);
    if (temporary.size() > 254)
        throw TwainError("the output folder's path is too long for the file transfer",
                         TWRC_FAILURE, TWCC_BADVALUE);

    // Standard TWAIN: the file is named by DAT_SETUPFILEXFER. Sources that take the file from
    // the transfer's own TW_SETUPFILEXFER2 record get it there as well.
    TW_SETUPFILEXFER setup{};
    SetTwString(setup.FileName, temporary);
    setup.Format = TWFF_PICT;
    FSSpec spec{};
    const OSErr specError = platform::files::SpecFromPath(temporary, spec);
    // fnfErr is the expected answer, as the source has yet to create the file; the spec's volume,
    // folder and name are used below.
    if (specError != noErr && specError != fnfErr)
        throw TwainError("no Mac file path for " + temporary, TWRC_FAILURE, TWCC_FILEWRITEERROR);
    setup.VRefNum = spec.vRefNum;
    try {
        session.Call(true, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
    } catch (const TwainError& error) {
        // Only a source that does not know this operation is let off, because setup2 names the
        // file again. Any other refusal ends the transfer.
        if (error.condition() != TWCC_BADPROTOCOL)
            throw;
        std::fprintf(stderr, "twscan: the source has no DAT_SETUPFILEXFER; naming the file in "
                             "the transfer itself\n");
    }
    TW_SETUPFILEXFER2 setup2{};
    setup2.FileName = spec.name;
    setup2.FileNameType = TWTY_STR64;
    setup2.Format = TWFF_PICT;
    setup2.VRefNum = spec.vRefNum;
    setup2.parID = TW_UINT32(spec.parID);
    TW_UINT16 rc;
    try {
        rc = session.Call(true, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &setup2,
                          {TWRC_XFERDONE, TWRC_CANCEL});
    } catch (...) {
        // A transfer that broke off may have left part of a file; it is removed and the same
        // exception goes on.
        RemoveTransferred(written);
        throw;
    }
    if (rc == TWRC_CANCEL) {
        RemoveTransferred(written);
        ThrowCancelled(DG_IMAGE, DAT_IMAGEFILEXFER);
    }
    std::error_code error;
    // The order matters: the size is asked for only after TWRC_XFERDONE. For a missing file
    // file_size returns the largest value, not 0, and sets error, so error is tested after it.
    if (rc != TWRC_XFERDONE || std::filesystem::file_size(written, error) == 0 || error) {
        RemoveTransferred(written);
        throw TwainError("DG_IMAGE / DAT_IMAGEFILEXFER / MSG_GET: the source wrote no file",
                         TWRC_FAILURE, TWCC_FILENOTFOUND);
    }
    MoveIntoPlace(written, target);
}

} // namespace twscan
