// Final image production: the resampling from the scan's resolution to the output size, the
// reading and resampling of one band, and the processing chain every band goes through, with
// the whole-image back-light correction between two passes when it applies.
#include "framework/engine/CScanThread.h"

#include "framework/engine/CCommonRoutine.h"
#include "framework/engine/CForkStream.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/PrivateTempFiles.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/SoftGamma.h"
#include "framework/image/ColorProfiles.h"
#include "framework/image/FImage.h"
#include "framework/image/UImage.h"
#include "framework/image/kImgZoom.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/core/MacTime.h"
#include "platform/powerplant/LException.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Turns scanned bands into output bands, with each step working on the one band object,
// m_bandImage, and replacing its pixels. MakeScaleInfo settles the geometry and opens the
// resamplers, MakeFinalImage loads a band, and DoFinalImageProcessing takes it through ProcessBand
// and on to DeliverBand. With back-light correction the first pass ends in BackLightBand instead,
// which gathers the whole image in a temporary file, and a second pass delivers from the result.
// Bands must come in order from index 0, because the first one sets up state that the last one
// closes.
constexpr UInt32 kMirelRowsPerCall = 80;
// Pascal strings: the first byte is the length, 15 for both names, and must change with the text.
const unsigned char kMirelSourceName[] = "\x0F~LVMirelSrc.tmp";
const unsigned char kMirelDestinationName[] = "\x0F~LVMirelDst.tmp";

// Callers take 0 for success, so when MemError has nothing to report this still answers
// memFullErr.
SInt16 MemoryError()
{
    const OSErr err = MemError();
    return err != noErr ? err : SInt16(memFullErr);
}

// Both tests take whole-pixel depths: 24 is three 8-bit samples, 48 three 16-bit ones, and 16 a
// single 16-bit gray sample. The band's GetImageype value is compared on the same scale.
bool IsColour(UInt32 bits) { return bits == 24 || bits == 48; }
bool Is16(UInt32 bits) { return bits == 16 || bits == 48; }

} // namespace

// Packs two whole-number ratios, x in the high 16 bits and y in the low 16. An input of 600 with
// an output of 300 on both axes gives 0x00020002. Each ratio is at least 1, also when a table has
// no row, because MakeScaleInfo divides by both.
UInt32 CScanThread::GetDescreenScaleRatio() const
{
    const UInt8 film = m_scanner->IsFAUMode() ? 1 : 0;
    const SInt32 requested = SInt32(m_scanner->GetRequestedXResolution());
    SInt32 inX = 0, inY = 0, outX = 0, outY = 0;
    CScanner::GetInputDescreenResolution(film, requested, inX, inY);
    CScanner::GetOutputDescreenResolution(film, requested, outX, outY);
    const UInt32 x = outX > 0 ? UInt32(std::max(inX, 0) / outX) : 1;
    const UInt32 y = outY > 0 ? UInt32(std::max(inY, 0) / outY) : 1;
    return (std::max<UInt32>(x, 1) << 16) | (std::max<UInt32>(y, 1) & 0xFFFF);
}

SInt16 CScanThread::MakeScaleInfo()
{
    if (m_scanImage.bitsPerPixel == 1)
        return noErr;
    const UInt32 bits = m_scanImage.bitsPerPixel;
    // The geometry as scanned is kept here, since m_scanImage is changed below and the first
    // resampler still needs the old size as its input.
    const UInt32 x = m_scanImage.xResolution, y = m_scanImage.yResolution;
    const UInt32 width = m_scanImage.width, height = m_scanImage.height;
    bool reduced = false;
    if (m_finalImage.bitsPerPixel != 1) {
        if (!m_film && m_scanner->GetDescreen()) {
            const UInt32 ratio = GetDescreenScaleRatio();
            const UInt32 rx = ratio >> 16, ry = ratio & 0xFFFF;
            // DoMoire later receives this same ratio, so the size recorded here is the one the
            // second resampler expects after descreening. No first resampler is opened in this
            // case.
            m_scanImage.xResolution /= rx;
            m_scanImage.width /= rx;
            m_scanImage.yResolution /= ry;
            m_scanImage.height /= ry;
            reduced = true;
        } else if ((!m_film && m_scanner->GetVoraSetting() != kVoraOff) || m_scanner->GetUnsharpMask()) {
            // Dust removal and unsharp masking get equal resolutions on both axes. The lower axis
            // is raised to the higher one: a 300 by 600 scan becomes 600 by 600 with its width
            // converted, and its height is left alone.
            if (x < y && x != 0) {
                m_scanImage.width = ConvertRes_<UInt32>(width, x, y);
                m_scanImage.xResolution = y;
            } else if (x > y && y != 0) {
                m_scanImage.height = ConvertRes_<UInt32>(height, y, x);
                m_scanImage.yResolution = x;
            }
        }
    }
    SScanInfo info;
    m_scanner->GetScanInfo(&info);
    SetImageInfo(info.scanPixelType, info.scanBitDepth, m_scanImage);
    // Opened for any scan with unequal resolutions, even when the block above left the size as it
    // was. The target size comes first in the call, then the source size.
    if (!reduced && x != y)
        if (const int32_t err = kImg_ZoomOpen(&m_zoom1, m_scanImage.width, m_scanImage.height, width, height, bits))
            return SInt16(err);
    // With no size change m_zoom2 is not opened here, and Scale takes a null resampler as nothing
    // to do.
    if (m_scanImage.width == m_finalImage.width && m_scanImage.height == m_finalImage.height)
        return noErr;
    // A 1-bit target is resampled at the scan's own depth, because DeliverBand makes the pixels
    // binary only after scaling and filtering.
    const UInt32 format = m_scaledImage.bitsPerPixel == 1 ? m_scanImage.bitsPerPixel : m_scaledImage.bitsPerPixel;
    if (const int32_t err = kImg_ZoomOpen(&m_zoom2, m_scaledImage.width, m_scaledImage.height, m_scanImage.width,
                                          m_scanImage.height, format))
        return SInt16(err);
    return noErr;
}

// Loads the next band and cuts it at the end of the image. bandLines goes in as the wanted count
// and comes back as the count asked for from GetImageData; the early error returns leave it
// unchanged.
SInt16 CScanThread::MakeFinalImage(const SImageInfo& source, UInt32& bandLines, UInt32 position)
{
    const UInt64 bytes = UInt64(bandLines) * source.rowBytes;
    if (bytes == 0 || bytes > 0x7FFFFFFF)
        return paramErr;
    // The inner minimum keeps the unsigned subtraction from wrapping when position lies past the
    // end. With a height of 1000, position 960 and 80 wanted lines, 40 are read.
    const UInt32 lines = std::min(bandLines, source.height - std::min(source.height, position));
    // The lines go straight into the band's buffer, which the band keeps from band to band.
    UInt8* buffer = m_bandImage->PrepareImage(source.width, lines, source.rowBytes, source.bitsPerPixel,
                                              source.xResolution, source.yResolution);
    if (!buffer)
        return memFullErr;
    const SInt16 status = GetImageData(lines, buffer, source.rowBytes);
    bandLines = lines;
    return status;
}

// Resamples the band into its spare buffer and then makes that buffer the band's image. The
// resampler carries the job from band to band, so the lines produced can differ from one band to
// the next.
SInt16 CScanThread::Scale(const SImageInfo& source, const SImageInfo& target, kZoomInfo* resampler)
{
    if (!resampler)
        return noErr;
    const UInt8* data = m_bandImage->GetImage();
    const UInt32 height = m_bandImage->GetHeight();
    const UInt32 rowBytes = m_bandImage->GetRowBytes();
    if (!data || height == 0)
        return noErr;
    // A 1-bit target is still one byte a pixel at this stage: a row of 100 packed bytes stands for
    // 800 pixels and needs 800 bytes.
    const UInt32 outRowBytes = target.bitsPerPixel == 1 ? target.rowBytes * 8 : target.rowBytes;
    if (outRowBytes == 0 || source.height == 0)
        return paramErr;
    // This count sizes the buffer and is passed on as the limit; the lines really written come
    // back in produced. The minimum of 1 avoids asking for an empty buffer.
    const UInt64 lines = kImg_ZoomLinesFrom(resampler, height);
    UInt8* out = m_bandImage->SpareRoom(std::max<UInt64>(1, lines) * outRowBytes);
    if (!out)
        return memFullErr;
    UInt32 produced = 0;
    if (const int32_t err = kImg_ZoomBand(resampler, data, rowBytes, height, out, outRowBytes, lines, &produced))
        return SInt16(err);
    m_bandImage->UseSpare(m_bandImage->GetImageype(), outRowBytes);
    m_bandImage->SetWidth(target.width);
    // Later steps must go by this height and not by the band's input height.
    m_bandImage->SetHeight(produced);
    m_bandImage->SetXResolution(target.xResolution);
    m_bandImage->SetYResolution(target.yResolution);
    return noErr;
}

// m_monitorCurve points either to the shared default table or to a table owned by this object. The
// comparisons with the default keep the shared one from being disposed of or overwritten. Curve
// kinds other than 3 and 4 leave the pointer alone.
SInt16 CScanThread::CreateMonitorGamma(const SScanFlow& flow)
{
    if (flow.monitorCurve == 3) {
        if (m_monitorCurve != UImage::GetDefDegammaCurve16())
            kDisposePtr(reinterpret_cast<char*>(m_monitorCurve));
        m_monitorCurve = const_cast<UInt16*>(UImage::GetDefDegammaCurve16());
    } else if (flow.monitorCurve == 4) {
        if (!m_monitorCurve || m_monitorCurve == UImage::GetDefDegammaCurve16()) {
            // 512 bytes hold 256 entries of 16 bits, one for each 8-bit sample value.
            m_monitorCurve = reinterpret_cast<UInt16*>(kNewPtr(512));
            if (!m_monitorCurve)
                return MemoryError();
        }
        const double gamma = m_scanner->GetMonitorGamma();
        // The exponent is the inverse of the gamma, so 2.2 gives about 0.45. A setting of 0.1 or
        // less, including the scanner's initial 0, gives 1.0 and avoids a division by zero.
        Create_GammaTable(m_monitorCurve, 256, 65536, gamma > 0.1 ? 1.0 / gamma : 1.0);
    }
    return noErr;
}

// Bit 1 of mode runs ProcessBand and bit 2 runs DeliverBand; without bit 2 the band goes to
// BackLightBand. Mode 3 is thus a single pass, while mode 1 for all bands followed by mode 2 for
// all bands makes the two-pass form.
SInt16 CScanThread::DoFinalImageProcessing(UInt32 bandCount, UInt32 bandIndex, UInt32 mode)
{
    const CScanFlow* flows = CScanFlow::GetScanFlow();
    const SScanFlow* flow = flows ? flows->GetCurrent() : nullptr;
    if (!flow)
        return paramErr;
    // Cleared at the start of each pass, so that SetUpLineFilters runs once in the back-light pass
    // and again in the delivery pass.
    if (bandIndex == 0)
        sSetupLineAPI = 0;
    try {
        const bool infrared = m_film && m_scanner->GetVoraSetting() != kVoraOff;
        if (mode & 1)
            if (const SInt16 err = ProcessBand(*flow, bandCount, bandIndex, infrared))
                throw LException(err);
        // BackLightBand stores its own error in the scanner, so its result is returned without a
        // throw.
        if (!(mode & 2))
            return BackLightBand(bandCount, bandIndex);
        if (const SInt16 err = DeliverBand(*flow, bandCount, bandIndex))
            throw LException(err);
    } catch (const LException& e) {
        const auto code = SInt16(e.GetErrorCode());
        m_scanner->SetScanError(code);
        return code;
    }
    return noErr;
}

// Runs the tone and colour steps, then dust removal and descreening, with scaling either before or
// after them. For infrared film scans the gray conversion, masking, soft gamma and colour matching
// are left out.
SInt16 CScanThread::ProcessBand(const SScanFlow& flow, UInt32 bandCount, UInt32 bandIndex, bool infrared)
{
    FImage& band = *m_bandImage;
    const SInt16 vora = m_scanner->GetVoraSetting();
    const bool descreen = m_scanner->GetDescreen() != 0;
    const bool finalBW = m_finalImage.bitsPerPixel == 1;
    const SInt16 colorSetting = m_scanner->GetColorSetting();
    SInt32 err = noErr;
    if (!infrared) {
        // Opened once and kept for the later bands; DeliverBand closes it at the last band. The 0
        // passed for the output profile makes GetCMProf answer it whatever flag was stored with
        // it.
        if (bandIndex == 0 && colorSetting == 1 && !m_colorWorld) {
            const auto* input = m_scanner->GetCMProf(kInputProfile, 0);
            const auto* output = m_scanner->GetCMProf(kOutputProfile, 0);
            if ((err = cmm_Open(input, output, &m_colorWorld)) != noErr)
                return SInt16(err);
        }
        if (flow.colorToGray && IsColour(band.GetImageype()) && (err = band.DoColorToGray(flow.colorToGray == 2 ? 1 : 0)))
            return SInt16(err);
    }
    // This condition and the one at the end of the method are exact opposites, so a band is scaled
    // once. Dust removal and descreening have to see the pixels before the resampling to output
    // size.
    if ((vora == kVoraOff || finalBW) && !descreen && (err = Scale(m_scanImage, m_scaledImage, m_zoom2)))
        return SInt16(err);
    if (flow.monitorCurve != 0) {
        if (bandIndex == 0 && (err = CreateMonitorGamma(flow)))
            return SInt16(err);
        // The curve is indexed by 8-bit samples and widens them to 16 bits, so a band that is
        // already 16-bit skips it.
        if (m_monitorCurve && !Is16(band.GetImageype()) &&
            (err = band.DoApplyGammaAnd8bitTo16bit(m_monitorCurve, m_monitorCurve, m_monitorCurve)))
            return SInt16(err);
    }
    if (!infrared) {
        if (flow.softMasking && IsColour(band.GetImageype())) {
            if (bandIndex == 0)
                m_softMasking = m_scanner->GetSoftMasking();
            if (m_softMasking && (err = band.DoMaskingImage(m_softMasking)))
                return SInt16(err);
        }
        if (flow.gammaStage != 0) {
            if (!Is16(band.GetImageype()) && (err = band.Do8bitTo16bit()))
                return SInt16(err);
            const SSoftGamma gamma = ChooseSoftGamma(*m_scanner, flow.gammaStage);
            if (gamma.stages == 1)
                err = band.DoApply16bitUserGamma(gamma.first[0], gamma.first[1], gamma.first[2]);
            else if (gamma.stages == 2)
                err = band.DoApply16bitUserGamma(gamma.first[0], gamma.first[1], gamma.first[2], gamma.second[0],
                                                 gamma.second[1], gamma.second[2]);
            if (err)
                return SInt16(err);
        }
        // A band turned to gray above no longer counts as colour and skips the matching, which is
        // always given 16-bit samples.
        if (IsColour(band.GetImageype()) && colorSetting == 1 && m_colorWorld) {
            if (!Is16(band.GetImageype()) && (err = band.Do8bitTo16bit()))
                return SInt16(err);
            if ((err = band.DoColorSync(m_colorWorld)))
                return SInt16(err);
        }
    }
    // The depth drops only after the tone and colour steps, so their rounding happens at 16 bits.
    if (Is16(band.GetImageype()) && !Is16(m_scaledImage.bitsPerPixel) && (err = band.Do16bitTo8bit()))
        return SInt16(err);
    unsigned char name[256] = {0};
    m_scanner->GetDeviceName(name);
    const char* product = reinterpret_cast<const char*>(name);
    if (!m_film && !finalBW) {
        if (vora != kVoraOff) {
            // The scale is reversed: setting 0 gives level 2, setting 1 gives level 1, and the
            // remaining ones give 0.
            const UInt16 level = vora == 0 ? 2 : vora == 1 ? 1 : 0;
            if ((err = band.DoVora2(product, bandCount, bandIndex, level, m_documentType)))
                return SInt16(err);
        }
        if (descreen) {
            const UInt32 ratio = GetDescreenScaleRatio();
            if ((err = band.DoMoire(product, bandCount, bandIndex, UInt16(ratio >> 16), UInt16(ratio & 0xFFFF))))
                return SInt16(err);
        }
    }
    if (((vora != kVoraOff && !finalBW) || descreen) && (err = Scale(m_scanImage, m_scaledImage, m_zoom2)))
        return SInt16(err);
    return noErr;
}

void CScanThread::SetUpLineFilters(bool delivery)
{
    // Scaling may leave an early band without lines. The flag then stays clear and the set-up
    // waits for the first band that has some.
    if (sSetupLineAPI || m_bandImage->GetHeight() == 0)
        return;
    sSetupLineAPI = 1;
    unsigned char name[256] = {0};
    m_scanner->GetDeviceName(name);
    FImage& band = *m_bandImage;
    band.BeginImageProcessing(reinterpret_cast<const char*>(name), m_film, UInt8(m_filmType), m_documentType,
                              m_finalImage.height);
    const bool finalBW = m_finalImage.bitsPerPixel == 1;
    const bool colourZero = IsColour(m_finalImage.bitsPerPixel) && m_scanner->GetColorSetting() == 0;
    if (!delivery) {
        if (m_scanner->GetDeroD() && colourZero)
            band.InitDeroD(m_scanner->GetDeroD());
        return;
    }
    if (m_scanner->GetVuvuR() != 0 && !finalBW)
        band.InitVuvuR(m_scanner->GetVuvuR());
    // With back-light correction on, the first pass has already applied this filter, so delivery
    // sets it up only when the correction is off.
    if (m_scanner->GetMirel() == 0 && m_scanner->GetDeroD() && colourZero)
        band.InitDeroD(m_scanner->GetDeroD());
    if (!finalBW && m_scanner->GetUnsharpMask())
        band.InitAdvUSM(m_unsharpFlag);
}

int32_t CScanThread::MirelCallback(void* userData, MIREL_PROGHINT*)
{
    auto* next = static_cast<UInt32*>(userData);
    // Gives other threads time at most once every 8 ticks, about 0.13 seconds. The caller's
    // counter starts at 0, so the first call already yields.
    if (next && TickCount() > *next) {
        CThread::Yield(nullptr);
        *next = TickCount() + 8;
    }
    return 0;
}

// Filters each band and appends it to the source file. At the last band it runs the correction
// over the whole file and leaves m_stream open on the file the delivery pass reads.
SInt16 CScanThread::BackLightBand(UInt32 bandCount, UInt32 bandIndex)
{
    FImage& band = *m_bandImage;
    try {
        if (bandIndex == 0)
            m_mirelSource = NewTempStream(kMirelSourceName);
        SetUpLineFilters(false);
        if (const SInt32 err = band.ImageProcessing(bandCount, bandIndex))
            throw LException(SInt16(err));
        SInt32 count = SInt32(UInt64(band.GetHeight()) * band.GetRowBytes());
        if (count > 0)
            if (const ExceptionCode err = m_mirelSource->PutBytes(band.GetImage(), count))
                throw LException(err);
        if (bandIndex + 1 != bandCount)
            return noErr;

        // The raw scan is no longer needed.
        if (m_stream) {
            // The specifier is taken before the stream goes, as the file can only be deleted by it
            // afterwards.
            FSSpec raw;
            m_stream->GetSpecifier(raw);
            m_stream.reset();
            kDeletePrivateTempFile(raw);
        }
        m_mirelDestination = NewTempStream(kMirelDestinationName);
        band.EndImageProcessing();
        unsigned char name[256] = {0};
        m_scanner->GetDeviceName(name);
        FSSpec source, destination;
        m_mirelSource->GetSpecifier(source);
        m_mirelDestination->GetSpecifier(destination);
        // DoMirel gets the files by specifier, so both forks are closed first.
        m_mirelSource->CloseDataFork();
        m_mirelDestination->CloseDataFork();
        UInt32 nextYield = 0;
        SInt32 status = FImage::DoMirel(reinterpret_cast<const char*>(name), m_scaledImage.bitsPerPixel,
                                        m_scaledImage.width, m_scaledImage.height, m_film, UInt8(m_filmType),
                                        m_scanner->GetMirel(), &source, &destination, kMirelRowsPerCall,
                                        &CScanThread::MirelCallback, &nextYield);
        m_mirelSource.reset();
        m_mirelDestination.reset();
        // The choice uses the raw status and must come before the mapping below. Codes 26 and 1
        // are turned into success there, yet the file to keep for them is the uncorrected source.
        const FSSpec& kept = status == 0 ? destination : source;
        kDeletePrivateTempFile(status == 0 ? source : destination);
        if (status == 18)
            status = memFullErr;
        else if (status == 26 || status == 1)
            status = 0;
        else if (status != 0)
            status = -20005;
        if (status != 0)
            throw LException(SInt16(status));
        m_stream = std::make_unique<CForkStream>(kept);
        m_stream->OpenDataFork(fsRdPerm);
        m_stream->SetMarker(SInt64(0), streamFrom_Start);
        m_fromFile = 1;
    } catch (const LException& e) {
        const auto code = SInt16(e.GetErrorCode());
        m_scanner->SetScanError(code);
        return code;
    }
    return noErr;
}

// Filters need gray or colour values, so they run before the conversion to binary; inversion and
// mirroring then act on the finished pixels.
SInt16 CScanThread::DeliverBand(const SScanFlow& flow, UInt32 bandCount, UInt32 bandIndex)
{
    FImage& band = *m_bandImage;
    SInt32 err = noErr;
    if (Is16(band.GetImageype()) && !Is16(m_finalImage.bitsPerPixel) && (err = band.Do16bitTo8bit()))
        return SInt16(err);
    SetUpLineFilters(true);
    if ((err = band.ImageProcessing(bandCount, bandIndex)))
        return SInt16(err);
    if (flow.grayToBinary && (err = band.DoGray2BW(UInt32(m_scanner->GetThresholdSetting()), ESFConvertBW(flow.grayToBinary))))
        return SInt16(err);
    if (m_scanner->GetNegaPosiMode() && (err = band.DoNegaPosi()))
        return SInt16(err);
    if (m_scanner->GetMirror() && (err = band.DoMirror()))
        return SInt16(err);
    if (bandIndex + 1 == bandCount) {
        if (m_colorWorld)
            cmm_Close(m_colorWorld);
        // Cleared so that ProcessBand opens a new one for the next job.
        m_colorWorld = nullptr;
        band.EndImageProcessing();
    }
    return noErr;
}

// Bit 2 of flags asks for descreening and bit 1 for scaling, in that order, since the resampler
// expects the reduced size. Errors are only returned here and not stored in the scanner.
SInt16 CScanThread::MultiDescreenAndScale(UInt32 bandCount, UInt32 bandIndex, UInt8 flags)
{
    unsigned char name[256] = {0};
    m_scanner->GetDeviceName(name);
    if ((flags & 2) && !m_film && m_finalImage.bitsPerPixel != 1 && m_scanner->GetDescreen()) {
        const UInt32 ratio = GetDescreenScaleRatio();
        if (const SInt32 err = m_bandImage->DoMoire(reinterpret_cast<const char*>(name), bandCount, bandIndex,
                                                    UInt16(ratio >> 16), UInt16(ratio & 0xFFFF)))
            return SInt16(err);
    }
    if (flags & 1)
        return Scale(m_scanImage, m_finalImage, m_zoom2);
    return noErr;
}
