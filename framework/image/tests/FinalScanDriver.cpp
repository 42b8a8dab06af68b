/*
 * Takes a scanned image band by band through the final-scan steps and notes each step in a trace
 * that tests can compare. Run cuts the source into bands and passes each to
 * DoFinalImageProcessing, which does the colour, scaling and filter steps. A single pass then goes
 * on to Delivery; with back-light correction, a first pass gathers the processed image in
 * BackLightPreparation, which corrects it through temporary files and makes it the source of a
 * second, delivery-only pass. The resampler, the colour world and the line chain keep state
 * between bands, so bands must come in order, from the first to the last.
 */
#include "FinalScanDriver.h"

#include "framework/engine/CCommonRoutine.h"
#include "framework/engine/DriverFolders.h"
#include "framework/image/UImage.h"
#include "platform/core/MacErrors.h"
#include "platform/core/PascalStrings.h"
#include "platform/files/PosixBridge.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace finaltest {

namespace {

constexpr char kProduct[] = "QZ-71045K       ";

bool IsColor(UInt32 type) { return IsColorType(type); }

// Setting 1 gives level 1, 2 gives 0 and anything else gives 2. Setting 3 means no dust removal,
// and the caller sorts it out beforehand.
UInt16 VoraLevel(UInt16 setting) { return setting == 1 ? 1 : setting == 2 ? 0 : 2; }

// A file that cannot be opened reads as an empty vector, with no error.
std::vector<UInt8> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so the file is closed when the statement ends and can be opened by
// the correction straight after. Empty bytes leave an empty file.
void WriteAll(const std::string& path, const std::vector<UInt8>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

FSSpec SpecOf(const std::string& path)
{
    FSSpec spec{};
    platform::files::SpecFromPath(path, spec);
    return spec;
}

// The data pointer is cast unchecked, so it must be the address of a UInt32, as the counter in
// BackLightPreparation is.
int32_t MirelCallback(void* data, MIREL_PROGHINT*)
{
    ++*static_cast<UInt32*>(data);
    return 0;
}

} // namespace

// bandLines divides the image height in Run and must not be zero.
FinalScanDriver::FinalScanDriver(const ScanSettings& settings, const ImageInfo& scan, const ImageInfo& scaled,
                                 const ImageInfo& output, std::vector<UInt8> scanned, UInt32 bandLines)
    : m_s(settings), m_scan(scan), m_scaled(scaled), m_output(output), m_source(std::move(scanned)),
      m_bandLines(bandLines)
{
}

// A run that stops on an error never reaches the closing steps of the last band, so the resampler
// and the colour world may still be open here.
FinalScanDriver::~FinalScanDriver()
{
    kImg_ZoomClose(&m_zoom);
    cmm_Close(m_world);
}

// Puts a space before each name, which gives entries such as "3/0: Scale MonitorGamma". With no
// current entry it does nothing.
void FinalScanDriver::Step(const char* name)
{
    if (m_line)
        *m_line += std::string(" ") + name;
}

// The 64-pixel minimum applies to the scaled image, since that is what gets corrected: a scan of
// 120 by 100 delivered at 60 by 50 does not qualify.
bool FinalScanDriver::BackLightApplies() const
{
    return m_s.backLight != kBackLightOff && m_scaled.width >= 64 && m_scaled.height >= 64 &&
           m_output.type != kPixelBW && m_s.colorSetting == 0;
}

std::string FinalScanDriver::TempPath(const char* name) const
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    kFindTempFolder(&volume, &folder);
    Str255 leaf;
    SetPascalString(leaf, name);
    FSSpec spec{};
    FSMakeFSSpec(volume, folder, leaf, &spec);
    std::string path;
    platform::files::PathFromSpec(spec, path);
    return path;
}

// The pass number is a pair of bits: 1 stands for the processing steps and 2 for delivery, so 3
// does both in one pass. Any step's error ends the run at once, with the trace up to that point
// kept.
SInt32 FinalScanDriver::Run()
{
    const bool twoPass = BackLightApplies();
    passes = twoPass ? 2 : 1;
    for (UInt32 pass : twoPass ? std::vector<UInt32>{1, 2} : std::vector<UInt32>{3}) {
        // The first pass reads the scan; the delivery pass after a back-light pass reads the
        // corrected image, already scaled.
        const ImageInfo info = pass == 2 ? m_scaled : m_scan;
        // Scale opens a resampler only when there is none, so the old one must go before a pass
        // starts with a new image.
        kImg_ZoomClose(&m_zoom);
        // Rounds up so that a remainder gets its own band: 200 lines in bands of 64 make four, the
        // last with 8 lines.
        const UInt32 count = (info.height + m_bandLines - 1) / m_bandLines;
        for (UInt32 i = 0; i < count; ++i) {
            const UInt32 y = i * m_bandLines, rows = std::min(m_bandLines, info.height - y);
            // Bands are cut from m_source without row padding, so it must hold RowBytes times
            // height bytes. The first pass replaces m_source only during its last band, after the
            // final cut from the old image.
            if (SInt32 err = m_band.SetFImage(info.width, rows, info.RowBytes(), info.type,
                                              m_source.data() + size_t(y) * info.RowBytes(), info.resolution,
                                              info.resolution))
                return err;
            trace.push_back(std::to_string(pass) + "/" + std::to_string(i) + ":");
            // Adding the next entry may move the strings in memory, so the pointer is taken afresh
            // for each band.
            m_line = &trace.back();
            if (SInt32 err = DoFinalImageProcessing(count, i, pass))
                return err;
            // True for passes 2 and 3. A band may have no lines here; its height of 0 is still
            // recorded, so heights has one entry per delivered band.
            if (pass & 2) {
                heights.push_back(m_band.GetHeight());
                outputType = m_band.GetImageype();
                outputWidth = m_band.GetWidth();
                // Only the bytes that hold pixels are kept, so output has no row padding even
                // where the band has some.
                const size_t row = m_band.GetImageype() == kPixelBW ? BitRowBytes(m_band.GetWidth())
                                                                     : size_t(m_band.GetWidth()) * BytesPerPixel(m_band.GetImageype());
                for (UInt32 r = 0; r < m_band.GetHeight(); ++r)
                    output.insert(output.end(), m_band.GetImage() + size_t(r) * m_band.GetRowBytes(),
                                  m_band.GetImage() + size_t(r) * m_band.GetRowBytes() + row);
            }
        }
    }
    m_line = nullptr;
    return 0;
}

// Settings other than 3 and 4 leave m_monitorCurve as it was. The table for 4 is a member, because
// later bands use the curve made at the first.
SInt32 FinalScanDriver::CreateMonitorGamma()
{
    if (m_s.flow.monitorCurve == 3) {
        m_monitorCurve = UImage::GetDefDegammaCurve16();
    } else if (m_s.flow.monitorCurve == 4) {
        Create_GammaTable(m_monitorTable, 256, 65536, 1 / m_s.monitorGamma);
        m_monitorCurve = m_monitorTable;
    }
    return 0;
}

// The resampler lives on across bands, so a band yields whatever lines are ready and not a fixed
// share: 200 lines scaled to 3 give nothing at first. Later bands must have the pixel type it was
// opened with.
SInt32 FinalScanDriver::Scale(const ImageInfo& from, const ImageInfo& to)
{
    // An empty band or an equal size returns before the resampler is opened, and the band keeps
    // its resolution. The caller notes the step either way.
    if (m_band.GetHeight() == 0 || (from.width == to.width && from.height == to.height))
        return 0;
    const UInt32 type = m_band.GetImageype();
    if (!m_zoom)
        if (SInt32 err = kImg_ZoomOpen(&m_zoom, to.width, to.height, from.width, from.height, type))
            return err;
    const UInt32 rowBytes = to.width * BytesPerPixel(type);
    std::vector<UInt8> lines;
    std::vector<UInt8> line(rowBytes);
    for (UInt32 y = 0; y < m_band.GetHeight(); ++y) {
        SInt32 ready = 0;
        if (SInt32 err = kImg_ZoomSend(m_zoom, m_band.GetImage() + size_t(y) * m_band.GetRowBytes(), &ready))
            return err;
        // One line sent may make none, one or several ready. Each read updates the count, and all
        // are taken before the next line is sent.
        while (ready > 0) {
            if (SInt32 err = kImg_ZoomRead(m_zoom, line.data(), &ready))
                return err;
            lines.insert(lines.end(), line.begin(), line.end());
        }
    }
    const UInt32 produced = UInt32(lines.size() / rowBytes);
    m_band.SetWidth(to.width);
    m_band.SetRowBytes(rowBytes);
    m_band.SetHeight(produced);
    m_band.SetXResolution(to.resolution);
    m_band.SetYResolution(to.resolution);
    return m_band.SetImage(lines.data(), UInt32(lines.size()));
}

// Pass 2 goes straight to delivery, as its source has been through all these steps. In the other
// passes the order matters: colour steps work on wide samples, and the dust and descreening
// filters come after narrowing and before the late scaling.
SInt32 FinalScanDriver::DoFinalImageProcessing(UInt32 bandCount, UInt32 bandIndex, UInt32 pass)
{
    // Each pass sets up its own line chain, at its first band that has lines.
    if (bandIndex == 0)
        m_setupLineAPI = false;
    if (!(pass & 1))
        return Delivery(bandCount, bandIndex);
    const bool infraredFilm = m_s.vora != 3 && m_s.film;
    const bool blackWhite = m_output.type == kPixelBW;
    if (!infraredFilm) {
        if (bandIndex == 0 && m_s.colorSetting == 1) {
            if (SInt32 err = cmm_Open(&m_s.source, &m_s.destination, &m_world))
                return err;
            Step("ColorWorld");
        }
        // Turning to grey comes before scaling, so the resampler is opened with the grey type.
        if (m_s.flow.colorToGray && IsColor(m_band.GetImageype())) {
            if (SInt32 err = m_band.DoColorToGray(m_s.flow.colorToGray == 2))
                return err;
            Step("ColorToGray");
        }
    }
    // This condition is the exact opposite of the one for LateScale below, so a band comes to
    // Scale once: here, or after the filters that need the scan's own resolution.
    if ((m_s.vora == 3 || blackWhite) && !m_s.descreen) {
        if (SInt32 err = Scale(m_scan, m_scaled))
            return err;
        Step("Scale");
    }
    if (m_s.flow.monitorCurve) {
        if (bandIndex == 0)
            CreateMonitorGamma();
        if (SInt32 err = m_band.DoApplyGammaAnd8bitTo16bit(m_monitorCurve, m_monitorCurve, m_monitorCurve))
            return err;
        Step("MonitorGamma");
    }
    if (!infraredFilm) {
        if (m_s.flow.softMasking && IsColor(m_band.GetImageype())) {
            if (bandIndex == 0)
                m_masking = m_s.softMasking;
            m_band.DoMaskingImage(m_masking);
            Step("SoftMasking");
        }
        if (m_s.flow.gammaStage) {
            // Without a monitor curve the band is still 8-bit here, and the gamma curves are
            // applied to 16-bit samples.
            if (!m_band.Is16bitMode())
                if (SInt32 err = m_band.Do8bitTo16bit())
                    return err;
            const UInt16* soft = UImage::GetSoftGamma18Curve();
            const UInt16* const* user = m_s.userGamma;
            const UInt16* const* tone = m_s.stadGamma;
            if (m_s.colorSetting == 0) {
                m_band.DoApply16bitUserGamma(user[0], user[1], user[2], tone[0], tone[1], tone[2]);
                Step("ToneThenUserGamma");
            } else if (m_s.colorSetting == 1) {
                // With colour matching, a gamma stage other than 2 or 3 applies no curve and notes
                // no step.
                if (m_s.flow.gammaStage == 3) {
                    m_band.DoApply16bitUserGamma(soft, soft, soft);
                    Step("SoftGamma18");
                } else if (m_s.flow.gammaStage == 2) {
                    m_band.DoApply16bitUserGamma(soft, soft, soft, tone[0], tone[1], tone[2]);
                    Step("ToneThenSoftGamma18");
                }
            } else {
                m_band.DoApply16bitUserGamma(user[0], user[1], user[2]);
                Step("UserGamma");
            }
        }
        if (IsColor(m_band.GetImageype()) && m_s.colorSetting == 1) {
            if (!m_band.Is16bitMode())
                if (SInt32 err = m_band.Do8bitTo16bit())
                    return err;
            if (SInt32 err = m_band.DoColorSync(m_world))
                return err;
            Step("ColorSync");
        }
    }
    // Goes by the scaled type, not the output type; Delivery narrows whatever is still too wide
    // for the output.
    if (m_band.Is16bitMode() && !Is16BitType(m_scaled.type)) {
        if (SInt32 err = m_band.Do16bitTo8bit())
            return err;
        Step("To8");
    }
    if (!m_s.film && !blackWhite) {
        if (m_s.vora != 3) {
            if (SInt32 err = m_band.DoVora2(kProduct, bandCount, bandIndex, VoraLevel(m_s.vora), m_s.documentType))
                return err;
            Step("Vora2");
        }
        if (m_s.descreen) {
            if (SInt32 err = m_band.DoMoire(kProduct, bandCount, bandIndex, m_s.descreenRatio[0], m_s.descreenRatio[1]))
                return err;
            Step("Moire");
        }
    }
    if ((m_s.vora != 3 && !blackWhite) || m_s.descreen) {
        // Descreening has already reduced the band by its ratios.
        ImageInfo from = m_scan;
        // Holds exactly when the descreening step above ran. With ratios of 2 and 2, a scan of 400
        // by 256 at 800 dpi is scaled from 200 by 128 at 400 dpi.
        if (m_s.descreen && !m_s.film && !blackWhite)
            from = {m_scan.type, m_scan.width / m_s.descreenRatio[0], m_scan.height / m_s.descreenRatio[1],
                    m_scan.resolution / m_s.descreenRatio[0]};
        if (SInt32 err = Scale(from, m_scaled))
            return err;
        Step("LateScale");
    }
    if (!(pass & 2))
        return BackLightPreparation(bandCount, bandIndex);
    return Delivery(bandCount, bandIndex);
}

// Restoration is set up here, before the correction, while grain and sharpening wait for the
// delivery pass. The lines are gathered until the last band, because the correction needs the
// whole image.
SInt32 FinalScanDriver::BackLightPreparation(UInt32 bandCount, UInt32 bandIndex)
{
    if (bandIndex == 0)
        m_mirelSource.clear();
    if (!m_setupLineAPI && m_band.GetHeight()) {
        m_setupLineAPI = true;
        m_band.BeginImageProcessing(kProduct, m_s.film, m_s.filmType, m_s.documentType, m_output.height);
        if (m_s.derod && IsColor(m_output.type) && m_s.colorSetting == 0) {
            if (SInt32 err = m_band.InitDeroD(m_s.derod))
                return err;
            Step("InitDeroD");
        }
    }
    // Called for empty bands too, since the chain counts by band index and gives out the lines it
    // held back as the bands go on.
    if (SInt32 err = m_band.ImageProcessing(bandCount, bandIndex))
        return err;
    Step("LineChain");
    m_mirelSource.insert(m_mirelSource.end(), m_band.GetImage(),
                         m_band.GetImage() + size_t(m_band.GetHeight()) * m_band.GetRowBytes());
    Step("ToMirelSource");
    if (bandIndex + 1 != bandCount)
        return 0;
    const std::string source = TempPath("~LVMirelSrc.tmp"), destination = TempPath("~LVMirelDst.tmp");
    WriteAll(source, m_mirelSource);
    // Creates the destination empty, so nothing from an earlier run can be read back as a result.
    WriteAll(destination, {});
    m_band.EndImageProcessing();
    const FSSpec src = SpecOf(source), dst = SpecOf(destination);
    UInt32 calls = 0;
    const SInt32 status = FImage::DoMirel(kProduct, m_scaled.type, m_scaled.width, m_scaled.height, m_s.film,
                                          m_s.filmType, m_s.backLight, &src, &dst, 80, MirelCallback, &calls);
    Step(status == 0 ? "Mirel" : status == kMirelNotBacklit ? "MirelLeft" : "MirelFailed");
    // Anything but success keeps the source file, so the second pass reads the uncorrected image.
    // The other file is removed; the kept one stays on disk.
    const std::string& kept = status == 0 ? destination : source;
    m_source = ReadAll(kept);
    std::filesystem::remove(status == 0 ? source : destination);
    if (status == kMirelNoMemory)
        return memFullErr;
    // An image that is not back-lit, or that the correction does not take, is no error: the scan
    // goes on uncorrected. Other statuses end the run.
    if (status == kMirelNotBacklit || status == kMirelNotApplied)
        return 0;
    return status ? -20005 : 0;
}

SInt32 FinalScanDriver::Delivery(UInt32 bandCount, UInt32 bandIndex)
{
    const bool blackWhite = m_output.type == kPixelBW;
    if (m_band.Is16bitMode() && !Is16BitType(m_output.type)) {
        if (SInt32 err = m_band.Do16bitTo8bit())
            return err;
        Step("To8");
    }
    if (!m_setupLineAPI && m_band.GetHeight()) {
        m_setupLineAPI = true;
        m_band.BeginImageProcessing(kProduct, m_s.film, m_s.filmType, m_s.documentType, m_output.height);
        if (m_s.grain && !blackWhite) {
            if (SInt32 err = m_band.InitVuvuR(m_s.grain))
                return err;
            Step("InitVuvuR");
        }
        // Asks for the setting to be off, not for a single pass: after a back-light pass
        // restoration has already run, and a small image with the setting on goes without it.
        if (m_s.backLight == kBackLightOff && m_s.derod && IsColor(m_output.type) && m_s.colorSetting == 0) {
            if (SInt32 err = m_band.InitDeroD(m_s.derod))
                return err;
            Step("InitDeroD");
        }
        if (!blackWhite && m_s.unsharp) {
            if (SInt32 err = m_band.InitAdvUSM(m_s.unsharpFlag))
                return err;
            Step("InitAdvUSM");
        }
    }
    if (SInt32 err = m_band.ImageProcessing(bandCount, bandIndex))
        return err;
    Step("LineChain");
    // Thresholding follows the line chain, which has to work on grey samples.
    if (m_s.flow.grayToBinary) {
        m_band.DoGray2BW(m_s.threshold, ESFConvertBW(m_s.flow.grayToBinary));
        Step("Gray2BW");
    }
    if (m_s.negaPosi) {
        m_band.DoNegaPosi();
        Step("NegaPosi");
    }
    if (m_s.mirror) {
        m_band.DoMirror();
        Step("Mirror");
    }
    if (bandIndex + 1 == bandCount) {
        cmm_Close(m_world);
        // Cleared so that the destructor does not close the same colour world again.
        m_world = nullptr;
        m_band.EndImageProcessing();
        Step("End");
    }
    return 0;
}

} // namespace finaltest
