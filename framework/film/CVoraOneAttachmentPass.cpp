// One pass of the dust removal into its file, and the visible pass's line steps.
#include "framework/film/CVoraOneAttachment.h"

#include "framework/engine/CForkStream.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CThread.h"
#include "framework/engine/PrivateTempFiles.h"
#include "framework/engine/SoftGamma.h"
#include "framework/image/ColorProfiles.h"
#include "framework/image/ImageParam.h"
#include "framework/image/UImage.h"
#include "framework/image/kImgZoom.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacTime.h"
#include "platform/powerplant/LException.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// Named, not anonymous: a unity batch holds this file beside the pass's.
namespace vora_pass {


const SScanFlow* CurrentFlow()
{
    const CScanFlow* flows = CScanFlow::GetScanFlow();
    return flows ? flows->GetCurrent() : nullptr;
}

bool IsColourLine(const SImageParam* line) { return line && IsColorType(line->pixelType); }
// The gamma tables map 16-bit samples, grey (through the green table) or colour.
bool IsWideLine(const SImageParam* line)
{
    return line && (line->pixelType == kPixelGray16 || line->pixelType == kPixelRGB48);
}

// Ignores what a line step throws: the line is written as it stands.
template <class Step> void Quietly(Step step)
{
    try {
        step();
    } catch (...) {
    }
}

// The resampler's format of a pixel kind and depth; 0 for a kind it does not take.
UInt32 ZoomFormat(UInt8 pixelKind, UInt8 bitsPerPixel)
{
    if (pixelKind == kScanPixelGray)
        return bitsPerPixel == 16 ? kZoomGray16 : kZoomGray8;
    if (pixelKind == kScanPixelRGB)
        return bitsPerPixel == 48 ? kZoomRGB48 : kZoomRGB24;
    return 0;
}

struct ZoomCloser {
    kZoomInfo* zoom = nullptr;
    ~ZoomCloser() { kImg_ZoomClose(&zoom); }
};

} // namespace vora_pass

using namespace vora_pass;

void CVoraOneAttachment::SoftConvertGray(SImageParam* line)
{
    const SScanFlow* flow = CurrentFlow();
    if (!IsColourLine(line) || !flow || flow->colorToGray == 0)
        return;
    Quietly([&] { UImage::DoColorToGray(line, flow->colorToGray == 2 ? 1 : 0); });
}

void CVoraOneAttachment::SoftMasking(SImageParam* line)
{
    const SScanFlow* flow = CurrentFlow();
    if (!IsColourLine(line) || !flow || flow->softMasking == 0)
        return;
    if (const SMasking* masking = m_scanner->GetSoftMasking())
        Quietly([&] { UImage::DoMaskingImage(line, masking); });
}

void CVoraOneAttachment::SoftGamma(SImageParam* line)
{
    const SScanFlow* flow = CurrentFlow();
    if (!IsWideLine(line) || !flow || flow->gammaStage == 0)
        return;
    const SSoftGamma gamma = ChooseSoftGamma(*m_scanner, flow->gammaStage);
    Quietly([&] {
        if (gamma.stages == 1)
            UImage::DoApply16bitUserGamma(line, gamma.first[0], gamma.first[1], gamma.first[2]);
        else if (gamma.stages == 2)
            UImage::DoApply16bitUserGamma(line, gamma.first[0], gamma.first[1], gamma.first[2], gamma.second[0],
                                          gamma.second[1], gamma.second[2]);
    });
}

void CVoraOneAttachment::SoftColorSync(SImageParam* line)
{
    if (!IsColourLine(line) || !m_colorWorld || m_scanner->GetColorSetting() != 1)
        return;
    Quietly([&] { UImage::DoColorSync(line, m_colorWorld); });
}

SInt16 CVoraOneAttachment::Scan(const SVoraPass& planned, UInt8* pixelKind, UInt8* bitsPerPixel, UInt32* rowBytes,
                                bool infrared, const FSSpec& file)
{
    std::unique_ptr<CForkStream> stream;
    ZoomCloser resampler;
    bool started = false;
    SInt16 result = noErr;
    try {
        const UInt32 format = ZoomFormat(*pixelKind, *bitsPerPixel);
        if (format == 0)
            throw LException(-1);
        const UInt32 pixelBytes = format / 8;
        stream = std::make_unique<CForkStream>(file);
        stream->CreatePrivate();
        stream->SetLength(SInt64(0));

        SInt16 err = noErr;
        {
            StStopMainThread stop(CThread::GetMainThreadID());
            err = m_scanner->StartScan();
        }
        started = true;
        if (err != noErr)
            throw LException(err);

        // The lines the device sends, as the scan thread takes them.
        SScanInfo device;
        m_scanner->GetScanInfo(&device);
        const UInt32 scanWidth = geometry::Edge<UInt32>(device.width);
        const UInt32 scanHeight = geometry::Edge<UInt32>(device.height);
        SVoraPass pass = planned;
        // A device that kept the infrared scan inside the film area sent less: the file makes it
        // up from the last column, at the same scale.
        if (infrared && planned.scanWidth != 0 && scanWidth < planned.scanWidth) {
            const UInt32 out = UInt32(UInt64(planned.outWidth) * scanWidth / planned.scanWidth);
            pass.padRight += pass.outWidth - out;
            pass.outWidth = out;
        }
        if (scanWidth == 0 || scanHeight == 0 || pass.outWidth == 0 || pass.outHeight == 0)
            throw LException(paramErr);
        const bool resample = scanWidth != pass.outWidth || scanHeight != pass.outHeight;
        const UInt64 deviceBytes = std::max<UInt64>(device.bytesPerLine, UInt64(scanWidth) * pixelBytes);
        const UInt64 fileBytes = UInt64(pass.FileWidth()) * pixelBytes;
        if (deviceBytes > 0x7FFFFFFF || fileBytes > 0x7FFFFFFF)
            throw LException(paramErr);
        std::vector<UInt8> deviceLine(static_cast<size_t>(deviceBytes));
        std::vector<UInt8> fileLine(static_cast<size_t>(fileBytes));
        if (resample)
            if (const int32_t zoomErr = kImg_ZoomOpen(&resampler.zoom, pass.outWidth, pass.outHeight, scanWidth,
                                                      scanHeight, format))
                throw LException(SInt16(zoomErr));

        const UInt32 base = m_scanner->GetStartPercentVal();
        const UInt32 rest = 80 - std::min<UInt32>(base, 80);
        const UInt32 span = infrared ? 30 * rest / 40 : 40 * rest / 80;
        if (!infrared && m_scanner->GetColorSetting() == 1 && !m_colorWorld)
            cmm_Open(m_scanner->GetCMProf(kInputProfile, true), m_scanner->GetCMProf(kOutputProfile, false),
                     &m_colorWorld);

        SImageParam line{};
        UInt32 written = 0;
        // One line of the pass's output: padded to the file's width, or through the line steps.
        auto emit = [&]() {
            UInt8* pixels = fileLine.data() + size_t(pass.padLeft) * pixelBytes;
            line = SImageParam{format, pass.outWidth, 1, pass.outWidth * pixelBytes, pixels};
            SInt32 count = 0;
            if (infrared) {
                for (UInt32 i = 0; i < pass.padLeft; ++i)
                    std::memcpy(fileLine.data() + size_t(i) * pixelBytes, pixels, pixelBytes);
                const UInt8* last = pixels + size_t(pass.outWidth - 1) * pixelBytes;
                for (UInt32 i = 0; i < pass.padRight; ++i)
                    std::memcpy(pixels + size_t(pass.outWidth + i) * pixelBytes, last, pixelBytes);
                count = SInt32(fileBytes);
                if (const ExceptionCode e = stream->PutBytes(fileLine.data(), count))
                    throw LException(e);
            } else {
                // The band chain's steps in its order: a line turned grey skips the masking and
                // the colour matching and takes the gamma's green table.
                SoftConvertGray(&line);
                SoftMasking(&line);
                SoftGamma(&line);
                SoftColorSync(&line);
                // A line turned grey is shorter: written with its own row bytes.
                count = SInt32(line.rowBytes);
                if (const ExceptionCode e = stream->PutBytes(line.data, count))
                    throw LException(e);
            }
            ++written;
        };

        m_lastYield = TickCount();
        for (UInt32 y = 0; y < scanHeight; ++y) {
            if (TickCount() - m_lastYield > kYieldTicks) {
                CThread::Yield(nullptr);
                m_lastYield = TickCount();
            }
            if (const SInt16 held = m_scanner->GetScanError())
                throw LException(held);
            {
                StStopMainThread stop(CThread::GetMainThreadID());
                err = m_scanner->ContinueScan(1, deviceLine.data());
            }
            if (err != noErr) {
                m_scanner->SetScanError(err);
                throw LException(err);
            }
            m_scanner->SetStartPercentVal(base + UInt32(UInt64(y + 1) * span / scanHeight));
            if (!resample) {
                std::memcpy(fileLine.data() + size_t(pass.padLeft) * pixelBytes, deviceLine.data(),
                            size_t(pass.outWidth) * pixelBytes);
                emit();
                continue;
            }
            int32_t ready = 0;
            if (const int32_t zoomErr = kImg_ZoomSend(resampler.zoom, deviceLine.data(), &ready))
                throw LException(SInt16(zoomErr));
            while (ready > 0 && written < pass.outHeight) {
                if (const int32_t zoomErr = kImg_ZoomRead(resampler.zoom, fileLine.data() + size_t(pass.padLeft) * pixelBytes,
                                                          &ready))
                    throw LException(SInt16(zoomErr));
                emit();
            }
        }
        CThread::Yield(nullptr);
        if (const SInt16 held = m_scanner->GetScanError())
            throw LException(held);
        // Every line of the file, or none: a short file would shift what the library reads.
        if (written != pass.outHeight)
            throw LException(eofErr);
        if (!infrared && line.pixelType != format && (line.pixelType == kPixelGray8 || line.pixelType == kPixelGray16)) {
            *pixelKind = kScanPixelGray;
            *bitsPerPixel = UInt8(line.pixelType);
            *rowBytes = line.rowBytes;
        }
    } catch (const LException& e) {
        result = SInt16(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        result = memFullErr;
    }
    if (started) {
        StStopMainThread stop(CThread::GetMainThreadID());
        m_scanner->FinishScan();
    }
    // The device's end of the pass can still find it spoilt (the scanner went away after its
    // last line came): the pass fails with that.
    if (result == noErr)
        result = m_scanner->GetScanError();
    if (m_colorWorld) {
        cmm_Close(m_colorWorld);
        m_colorWorld = nullptr;
    }
    stream.reset();
    if (result != noErr)
        kDeletePrivateTempFile(file);
    return result;
}
