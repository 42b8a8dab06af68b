// The scanner object's life cycle, its threads, its stored settings and its colour profiles.
#include "framework/engine/CScanner.h"

#include "framework/engine/CImageBuffer.h"
#include "framework/engine/CPreviewThread.h"
#include "framework/engine/CScanThread.h"
#include "framework/engine/MemoryBlocks.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"

#include <cstdio>
#include <cstring>

// Holds the request settings and the two worker threads, and gives harmless default answers for
// operations that a device class overrides. Initialize makes the threads, Preview and Scan clear
// the last job's error and line count and wake one of them, and WaitThreadClosed yields until a
// thread has stopped. Results come back through the scan error, the delivered-line count and the
// preview buffer or image. Gamma tables are kept as pointers, while colour profiles are copied
// into the object.
UInt8 CScanner::sIs2ndScannerSelected = 0;

CScanner::CScanner() = default;

// The preview image, gamma tables and masks are not freed here, since this object only holds
// pointers to them.
CScanner::~CScanner()
{
    kDisposePtr(reinterpret_cast<char*>(m_previewBuffer));
    if (m_previewThread)
        m_previewThread->DeleteThread();
    if (m_scanThread)
        m_scanThread->DeleteThread();
    delete m_imageBuffer;
}

UInt8 CScanner::Find(unsigned char) { return 0; }

// Each thread is made only if missing, so a call after a failure keeps the one that succeeded and
// tries just the other.
SInt16 CScanner::Initialize()
{
    // A source enabled again keeps the threads it made the first time.
    try {
        if (!m_previewThread)
            m_previewThread = new CPreviewThread(this, kDriverThreadStack);
        if (!m_scanThread)
            m_scanThread = new CScanThread(this, kDriverThreadStack);
    } catch (const LException& e) {
        return SInt16(e.GetErrorCode());
    } catch (...) {
        // Catches a failed new as well, so no exception leaves this method.
        return memFullErr;
    }
    return noErr;
}

SInt16 CScanner::Preview() { return ResumeForJob(m_previewThread); }

SInt16 CScanner::Scan() { return ResumeForJob(m_scanThread); }

// The old error and count must go before the thread resumes, or it could start with the last job's
// state. The noErr returned says nothing about the job itself; its outcome is read with
// GetScanError.
SInt16 CScanner::ResumeForJob(CThread* thread)
{
    ClearScanError();
    m_deliveredLines = 0;
    if (thread)
        thread->Resume();
    return noErr;
}

void CScanner::WaitThreadClosed(bool preview)
{
    CThread* thread = preview ? static_cast<CThread*>(m_previewThread) : static_cast<CThread*>(m_scanThread);
    // A missing thread counts as closed. Otherwise the loop ends only at the stopped state, so the
    // thread must be able to run to its end when it is yielded to.
    while (thread && thread->GetState() != kStoppedThreadState)
        CThread::Yield(thread);
}

unsigned char* CScanner::GetPreviewImage(short* lines)
{
    if (lines)
        *lines = short(m_deliveredLines);
    return m_previewBuffer;
}

SInt32 CScanner::GetPreviewImage(CImage** image)
{
    if (image)
        *image = m_previewImage;
    return SInt32(m_deliveredLines);
}

void CScanner::SetPreviewImage(CImage* image)
{
    m_previewImage = image;
    // The count belongs to the image being filled, so a new image starts again at 0.
    m_deliveredLines = 0;
}

void CScanner::SetScanCallbackProc(ScanCallbackProc proc, void* userData)
{
    m_scanCallback = proc;
    m_scanCallbackData = userData;
}

SInt16 CScanner::ContinueScan(SInt32, unsigned char*) { return noErr; }

// The scan error and delivered-line count are kept, so they can still be read after the scan is
// finished. The callback goes together with its data, and a later scan needs both set again.
void CScanner::FinishScan()
{
    m_scanMode = 0;
    m_multiScan = 0;
    m_scanCallback = nullptr;
    m_scanCallbackData = nullptr;
}

void CScanner::GetBasicResolution(short& x, short& y)
{
    x = 600;
    y = 600;
}

void CScanner::GetPreScanDPI(UInt32& dpi, signed char, unsigned char) { dpi = 75; }

UInt32 CScanner::GetBandPixel(bool large) { return large ? 10 : 1; }

SInt16 CScanner::DoTestScanner() { return noErr; }
SInt16 CScanner::SetLampOffCount(SInt32) { return noErr; }
SInt16 CScanner::DoCalibration() { return noErr; }

void CScanner::GetDeviceName(unsigned char* dst)
{
    // The callers' buffers hold 256 bytes; the name comes from the device's 20-byte field, so
    // name and blanks always fit. The precision leaves room for the blanks whatever the name.
    constexpr int kNameRoom = int(sizeof m_deviceName) - 8;
    // In numbers: at most 248 characters of name, 7 blanks and the terminator make exactly 256
    // bytes.
    std::snprintf(reinterpret_cast<char*>(dst), sizeof m_deviceName, "%.*s       ", kNameRoom, m_deviceName);
}

void CScanner::GetDriverInfo(unsigned char* first, unsigned char* second)
{
    if (first)
        first[0] = 0;
    if (second)
        second[0] = 0;
}

Boolean CScanner::CloseDriver() { return true; }

void CScanner::GetScanInfo(SScanInfo* info)
{
    if (info)
        *info = m_scanInfo;
}

void CScanner::SetScanInfo(SScanInfo* info)
{
    if (info)
        m_scanInfo = *info;
}

void CScanner::GetUploadAGData(void*) {}
void CScanner::GetDownloadAGData(void*) {}
void CScanner::SetDownloadAGData(void*) {}

SInt16 CScanner::ChangeTheLamp(bool, UInt32, unsigned char) { return noErr; }

void CScanner::GetBookScanArea(UInt32* resolution, TRect<UInt32>* area)
{
    *resolution = 75;
    area->SetRect(0, 0, 5104, 7016);
}

void CScanner::GetFilmScanArea(UInt32* resolution, TRect<UInt32>* area)
{
    *resolution = 75;
    area->SetRect(0, 0, 2952, 2830);
}

SInt16 CScanner::ExamineFilmRotate(CImage*) { return noErr; }
SInt16 CScanner::AutoDetectImage() { return noErr; }
SInt16 CScanner::GetBasicImage(unsigned char*, const TRect<UInt32>&, SInt32, unsigned char, EColorMode)
{
    return noErr;
}

SInt16 CScanner::GetInterfaceMode(EInterfaceMode& mode)
{
    mode = kInterfaceUSB1;
    return noErr;
}

SInt16 CScanner::DoForcedCalibration() { return noErr; }
UInt64 CScanner::GetStartTrest() { return 0; }

// Only the three pointers are stored, here and in the other gamma setters, so the tables must stay
// valid for as long as they may be read.
void CScanner::SetDownload1stGamma(UInt16* r, UInt16* g, UInt16* b)
{
    m_download1stGamma[0] = r;
    m_download1stGamma[1] = g;
    m_download1stGamma[2] = b;
}

void CScanner::SetDownload2ndGamma(UInt16* r, UInt16* g, UInt16* b)
{
    m_download2ndGamma[0] = r;
    m_download2ndGamma[1] = g;
    m_download2ndGamma[2] = b;
}

void CScanner::SetUserGamma(UInt16* r, UInt16* g, UInt16* b)
{
    m_userGamma[0] = r;
    m_userGamma[1] = g;
    m_userGamma[2] = b;
}

// Answers null pointers until SetUserGamma has been called. All three arguments are written
// without a check, so each must be valid.
void CScanner::GetUserGamma(UInt16** r, UInt16** g, UInt16** b) const
{
    *r = m_userGamma[0];
    *g = m_userGamma[1];
    *b = m_userGamma[2];
}

void CScanner::SetSTADGamma(UInt16* r, UInt16* g, UInt16* b)
{
    m_stadGamma[0] = r;
    m_stadGamma[1] = g;
    m_stadGamma[2] = b;
}

void CScanner::GetSTADGamma(UInt16** r, UInt16** g, UInt16** b) const
{
    *r = m_stadGamma[0];
    *g = m_stadGamma[1];
    *b = m_stadGamma[2];
}

// Copies kCMMProfInfoSize bytes, so info must point to at least that many and may be released
// afterwards. A null info keeps the earlier profile, and flag matters only for the output profile.
void CScanner::SetCMProf(EProfileType type, const SCMMProfInfo* info, unsigned char flag)
{
    if (!info)
        return;
    if (type == kInputProfile) {
        std::memcpy(m_profile[0], info, kCMMProfInfoSize);
    } else if (type == kOutputProfile) {
        std::memcpy(m_profile[1], info, kCMMProfInfoSize);
        m_profileFlag = flag;
    }
}

// The answer points into this object, so a later SetCMProf changes what it shows. Both profiles
// start as zeros, and asking before one is set gives those zeros, not null.
const SCMMProfInfo* CScanner::GetCMProf(EProfileType type, unsigned char flag) const
{
    if (type == kInputProfile)
        return reinterpret_cast<const SCMMProfInfo*>(m_profile[0]);
    // The stored flag starts at 1, so a caller passing 1 gets null until an output profile is set
    // with flag 0. A caller passing 0 gets the profile in either case.
    if (type == kOutputProfile)
        return m_profileFlag && flag ? nullptr : reinterpret_cast<const SCMMProfInfo*>(m_profile[1]);
    return nullptr;
}
