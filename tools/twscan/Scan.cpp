#include "Scan.h"

#include "Capabilities.h"
#include "ImageWriter.h"
#include "NativePicture.h"
#include "OutputFile.h"
#include "SourceList.h"
#include "Transfer.h"
#include "TwainSession.h"

#include "platform/core/MacMemory.h"
#include "platform/twain/TwainNames.h"
#include "platform/twain/TwainStrings.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace twscan {
namespace {

// The Velmora source's private film-mode capability: 0 to 3 name the film type.
constexpr TW_UINT16 kCapVelmoraFilmMode = 0x841A;
// Its infrared dust removal of a film scan: 0 off, 1 light, 2 standard, 3 strong.
constexpr TW_UINT16 kCapVelmoraDustRemoval = 0x8415;

// How long a scan without the user interface may take to become ready (the lamp of a film
// scanner may warm up for ten minutes).
constexpr auto kReadyLimit = std::chrono::minutes(15);

// The Velmora source's own capability that turns its multi-scan mode on.
constexpr TW_UINT16 kVelmoraMultiScan = 0x8414;

bool Contains(const std::string& text, const std::string& part)
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

// The Velmora source: its product name says so, or it carries the maker's names.
bool IsVelmoraSource(const TW_IDENTITY& identity)
{
    return Contains(TwString(identity.ProductName), "Velmora") ||
           TwString(identity.Manufacturer) == "TARVO" ||
           TwString(identity.ProductFamily) == "Lumivast";
}

TW_IDENTITY PickSource(TwainSession& session, const Options& options)
{
    const std::vector<TW_IDENTITY> sources = session.ListSources();
    if (!options.sourceName.empty()) {
        for (const TW_IDENTITY& identity : sources)
            if (TwString(identity.ProductName) == options.sourceName)
                return identity;
        // Not listed: the manager may still know why it cannot be opened.
        TW_IDENTITY wanted{};
        SetTwString(wanted.ProductName, options.sourceName);
        return wanted;
    }
    for (const TW_IDENTITY& identity : sources)
        if (IsVelmoraSource(identity))
            return identity;
    std::string names;
    for (const TW_IDENTITY& identity : sources)
        names += (names.empty() ? "" : ", ") + TwString(identity.ProductName);
    throw TwainError("no Velmora data source found" +
                         (names.empty() ? std::string(" (no data sources at all)")
                                        : " (found: " + names + "); name one with --source-name"),
                     TWRC_FAILURE, TWCC_NODS);
}

// Capabilities a source may lack without spoiling the scan.
void SetOptional(TwainSession& session, TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value)
{
    try {
        SetOneValue(session, cap, type, value);
    } catch (const TwainError& error) {
        std::fprintf(stderr, "twscan: note: %s\n", error.what());
    }
}

// The -l -t -x -y area in inches (the units are inches by then); a missing extent runs to the
// far edge of the glass.
Area AreaFromGeometry(TwainSession& session, const Geometry& geometry)
{
    auto glass = [&](TW_UINT16 cap) {
        TW_UINT32 raw = 0;
        if (!GetCurrentValue(session, cap, raw))
            throw TwainError(TwainCapabilityName(cap) + ": the source does not say how large "
                                                        "its glass is; give -x and -y",
                             TWRC_FAILURE, TWCC_CAPUNSUPPORTED);
        TW_FIX32 size{};
        std::memcpy(&size, &raw, sizeof size);
        return Fix32ToFloat(size);
    };
    Area area;
    area.left = geometry.left.value_or(0) / kMmPerInch;
    area.top = geometry.top.value_or(0) / kMmPerInch;
    area.width = geometry.width ? *geometry.width / kMmPerInch : glass(ICAP_PHYSICALWIDTH) - area.left;
    area.height = geometry.height ? *geometry.height / kMmPerInch
                                  : glass(ICAP_PHYSICALHEIGHT) - area.top;
    if (area.width <= 0 || area.height <= 0)
        throw TwainError("the scan area starts beyond the glass", TWRC_FAILURE, TWCC_BADVALUE);
    return area;
}

void Negotiate(TwainSession& session, const Options& options)
{
    // Order matters to sources that tie capabilities together: the light path and the
    // resolution reset the scan area, the pixel type resets the bit depth.
    if (options.film)
        SetOneValue(session, ICAP_LIGHTPATH, TWTY_UINT16,
                    *options.film ? TWLP_TRANSMISSIVE : TWLP_REFLECTIVE);
    // The Velmora source's film mode: which film lies in the adapter, and so whether it is a
    // negative to invert.
    if (options.filmType)
        SetOneValue(session, kCapVelmoraFilmMode, TWTY_UINT16, TW_UINT32(*options.filmType));
    if (options.resolution || options.area || options.geometry)
        SetOneValue(session, ICAP_UNITS, TWTY_UINT16, TWUN_INCHES);
    if (options.resolution) {
        SetFix32(session, ICAP_XRESOLUTION, *options.resolution);
        SetFix32(session, ICAP_YRESOLUTION, *options.resolution);
    }
    if (options.mode) {
        TW_UINT16 pixelType = TWPT_RGB, depth = 8;
        switch (*options.mode) {
        case Mode::Lineart: pixelType = TWPT_BW; depth = 1; break;
        case Mode::Gray: pixelType = TWPT_GRAY; depth = 8; break;
        case Mode::Gray16: pixelType = TWPT_GRAY; depth = 16; break;
        case Mode::Color: pixelType = TWPT_RGB; depth = 8; break;
        case Mode::Color48: pixelType = TWPT_RGB; depth = 16; break;
        }
        SetOneValue(session, ICAP_PIXELTYPE, TWTY_UINT16, pixelType);
        SetOneValue(session, ICAP_BITDEPTH, TWTY_UINT16, depth);
    }
    // Its infrared dust removal (after the light path and the pixel type, which it depends on):
    // 0 off, 1 to 3 the level. It scans only at 400, 800, 1600 and 3200 dpi; a resolution
    // between them is scanned at the next above and scaled.
    if (options.dustRemoval)
        SetOneValue(session, kCapVelmoraDustRemoval, TWTY_UINT16, TW_UINT32(*options.dustRemoval));
    const TW_UINT16 mechanism = options.xfer == Xfer::Memory   ? TWSX_MEMORY
                                : options.xfer == Xfer::Native ? TWSX_NATIVE
                                                               : TWSX_FILE;
    if (options.xfer == Xfer::File)
        SetOptional(session, ICAP_XFERMECH, TWTY_UINT16, mechanism);
    else
        SetOneValue(session, ICAP_XFERMECH, TWTY_UINT16, mechanism);
    // A batch takes every transfer the source has (-1: as many as it likes); the Velmora
    // source has them with its multi-scan mode, one for each picture it finds on the glass.
    SetOptional(session, CAP_XFERCOUNT, TWTY_INT16,
                options.batch.empty() ? 1 : TW_UINT16(TW_INT16(options.batchCount)));
    if (!options.batch.empty() && IsVelmoraSource(session.source()))
        SetOptional(session, kVelmoraMultiScan, TWTY_BOOL, 1);
    if (!options.ui)
        SetOptional(session, CAP_INDICATORS, TWTY_BOOL, 0); // our own bar, no source windows
    // Last: the light path, the resolution and the units may have moved the glass's edges.
    const std::optional<Area> area =
        options.geometry ? AreaFromGeometry(session, *options.geometry) : options.area;
    if (area) {
        TW_IMAGELAYOUT layout{};
        layout.Frame.Left = FloatToFix32(area->left);
        layout.Frame.Top = FloatToFix32(area->top);
        layout.Frame.Right = FloatToFix32(area->left + area->width);
        layout.Frame.Bottom = FloatToFix32(area->top + area->height);
        layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
        session.Call(true, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
    }
}

// Pumps until the source says a transfer is ready. A close request that comes first ends the
// wait too: the transfer may still be pending (the source then answers for it).
void WaitForTransfer(TwainSession& session, const Options& options, bool& closeRequested)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        while (!session.messages().empty()) {
            const TW_UINT16 message = session.messages().front();
            session.messages().pop_front();
            if (message == MSG_XFERREADY)
                return;
            if (message == MSG_CLOSEDSREQ || message == MSG_CLOSEDSOK) {
                closeRequested = true;
                TW_PENDINGXFERS pending{};
                if (session.Call(true, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending,
                                 {TWRC_FAILURE}) == TWRC_SUCCESS &&
                    pending.Count != 0)
                    return;
                throw TwainError("the source asked to be closed before any transfer",
                                 TWRC_CANCEL, TWCC_SUCCESS);
            }
        }
        if (!options.ui && std::chrono::steady_clock::now() - start > kReadyLimit)
            throw TwainError("the source did not become ready to transfer in 15 minutes",
                             TWRC_FAILURE, TWCC_BUMMER);
        session.PumpOnce();
    }
}

// The bar of the transfer under way, which the source's progress procedure updates.
ProgressBar* sProgress = nullptr;

void SourceProgress(TW_UINT32 done, TW_UINT32 total)
{
    if (sProgress)
        sProgress->SetSourceProgress(done, total);
}

struct StCurrentProgress {
    explicit StCurrentProgress(ProgressBar& bar) { sProgress = &bar; }
    ~StCurrentProgress() { sProgress = nullptr; }
};

// Where strips that come out of order are put together: beside the output, where its room
// is, or in the temporary folder for standard output.
std::string SpillFolder(const std::string& output)
{
    if (output != "-") {
        const std::filesystem::path folder = std::filesystem::path(output).parent_path();
        return folder.empty() ? "." : folder.string();
    }
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

void WriteNativePicture(Handle picture, const TW_IMAGEINFO& info, const Options& options)
{
    if (options.format == OutputFormat::Pict) {
        WritePictFile(picture, options.output);
        return;
    }
    const ImageFormat image = NativePictureFormat(reinterpret_cast<PicHandle>(picture), info);
    std::unique_ptr<ImageWriter> writer = ImageWriter::Create(options.format, options.output, image);
    DrawNativePicture(reinterpret_cast<PicHandle>(picture), image, *writer);
    writer->Finish();
}

void TransferImage(TwainSession& session, const Options& options, ProgressBar& progress)
{
    TW_IMAGEINFO info{};
    session.Call(true, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    if (options.trace) {
        // Where the source scans and how large the image is, as it says before the transfer.
        TW_IMAGELAYOUT layout{};
        if (session.Call(true, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout, {TWRC_FAILURE}) == TWRC_SUCCESS)
            std::fprintf(stderr, "twscan: layout %.6f,%.6f,%.6f,%.6f; image %dx%d\n", Fix32ToFloat(layout.Frame.Left),
                         Fix32ToFloat(layout.Frame.Top), Fix32ToFloat(layout.Frame.Right),
                         Fix32ToFloat(layout.Frame.Bottom), int(info.ImageWidth), int(info.ImageLength));
    }
    switch (options.xfer) {
    case Xfer::Memory: {
        ImageFormat image = ImageFormatOf(info);
        TW_UINT32 flavor = TWPF_CHOCOLATE;
        image.zeroIsWhite = image.samplesPerPixel == 1 &&
                            GetCurrentValue(session, ICAP_PIXELFLAVOR, flavor) &&
                            flavor == TWPF_VANILLA;
        std::unique_ptr<ImageWriter> writer =
            ImageWriter::Create(options.format, options.output, image);
        MemoryTransfer(session, info, progress, *writer, SpillFolder(options.output));
        writer->Finish();
        break;
    }
    case Xfer::Native: {
        Handle picture = NativeTransfer(session);
        try {
            WriteNativePicture(picture, info, options);
        } catch (...) {
            DisposeHandle(picture);
            throw;
        }
        DisposeHandle(picture);
        break;
    }
    case Xfer::File:
        FileTransferToPict(session, options.output);
        break;
    }
}

// One image, or with --batch one file for each transfer while the source has more: after the
// end of a transfer that leaves some pending the source is ready for the next one at once.
void TransferImages(TwainSession& session, const Options& options)
{
    Options each = options;
    for (unsigned long n = 1;; ++n) {
        if (!options.batch.empty())
            each.output = BatchFileName(options.batch, n);
        try {
            ProgressBar progress(options.progress);
            StCurrentProgress current(progress);
            TransferImage(session, each, progress);
        } catch (const TwainError& error) {
            std::string what = error.what();
            // A call to the source failing with this condition: the source could not write its
            // own files (its spool, its temporary files), not twscan its output.
            if (error.condition() == TWCC_FILEWRITEERROR && what.rfind("DG_", 0) == 0)
                what += " (the source could not write its working files: is the disk full?)";
            if (options.batch.empty() && what == error.what())
                throw;
            // Which file of the batch did not come; the ones before it are written.
            if (!options.batch.empty())
                what = each.output + ": " + what +
                       (n == 1 ? std::string()
                               : " (" + std::to_string(n - 1) + (n == 2 ? " file" : " files") +
                                     " written before)");
            if (dynamic_cast<const TransferCancelled*>(&error))
                throw TransferCancelled(what, error.rc(), error.condition());
            throw TwainError(what, error.rc(), error.condition());
        }
        if (!options.batch.empty() && options.trace)
            std::fprintf(stderr, "twscan: wrote %s\n", each.output.c_str());
        TW_PENDINGXFERS pending{};
        session.Call(true, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        if (pending.Count == 0)
            return;
        // The images asked for are in; any further ones are dropped.
        if (options.batch.empty() || (options.batchCount > 0 && n >= unsigned(options.batchCount))) {
            session.Call(true, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
            return;
        }
        // A source that says again that it is ready needs no answer: the next transfer is.
        std::erase(session.messages(), TW_UINT16(MSG_XFERREADY));
    }
}

} // namespace

int Run(const Options& options)
{
    try {
        TwainSession session;
        session.SetTrace(options.trace);
        if (options.list) {
            ListSources(session);
            return 0;
        }
        // A scan that could not be written is not started.
        if (std::string error; !FirstOutput(options).empty() && !options.dontScan &&
                               !CheckOutputFolder(FirstOutput(options), error))
            throw TwainError(error, TWRC_FAILURE, TWCC_FILEWRITEERROR);
        const TW_IDENTITY wanted = PickSource(session, options);
        try {
            session.OpenSource(wanted);
        } catch (const TwainError& error) {
            // A source that refuses to be opened answers the status of a closed source.
            throw TwainError("cannot open the source " + TwString(wanted.ProductName) + ": " +
                                 error.what(),
                             error.rc(), error.condition());
        }
        if (options.trace)
            std::fprintf(stderr, "twscan: opened %s\n", Describe(session.source()).c_str());
        if (options.showCaps) {
            std::vector<TW_UINT16> caps = SupportedCapabilities(session);
            if (caps.empty())
                caps = {CAP_XFERCOUNT, CAP_INDICATORS, ICAP_PIXELTYPE, ICAP_BITDEPTH,
                        ICAP_XFERMECH, ICAP_UNITS, ICAP_XRESOLUTION, ICAP_YRESOLUTION,
                        ICAP_LIGHTPATH, ICAP_PHYSICALWIDTH, ICAP_PHYSICALHEIGHT};
            for (TW_UINT16 cap : caps)
                std::printf("%s\n", DescribeCapability(session, cap).c_str());
            if (FirstOutput(options).empty() && !options.dontScan)
                return 0;
        }
        Negotiate(session, options);
        if (options.dontScan) {
            if (options.trace)
                std::fprintf(stderr, "twscan: options set; not scanning (--dont-scan)\n");
            session.CloseSource();
            return 0;
        }
        const bool callback = session.RegisterCallback();
        if (!session.RegisterProgress(&SourceProgress) && options.trace)
            std::fprintf(stderr, "twscan: the source takes no progress procedure\n");
        if (options.trace && !callback)
            std::fprintf(stderr, "twscan: no callback; polling the source\n");
        session.Enable(options.ui);
        if (options.trace)
            std::fprintf(stderr, "twscan: enable returned\n");
        bool closeRequested = false;
        WaitForTransfer(session, options, closeRequested);
        TransferImages(session, options);
        for (TW_UINT16 message : session.messages())
            closeRequested = closeRequested || message == MSG_CLOSEDSREQ;
        if (options.trace)
            std::fprintf(stderr, "twscan: transfer done%s\n",
                         closeRequested ? "; closing as the source asked" : "");
        // The close request, if it came already, is honoured now that the image is safe.
        session.messages().clear();
        session.Disable();
        session.CloseSource();
        return 0;
    } catch (const TransferCancelled& cancelled) {
        std::fprintf(stderr, "twscan: %s\n", cancelled.what());
        return 1;
    } catch (const TwainError& error) {
        std::fprintf(stderr, "twscan: %s\n", error.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "twscan: out of memory\n");
        return 1;
    }
}

} // namespace twscan
