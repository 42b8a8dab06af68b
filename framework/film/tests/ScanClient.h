// A small TWAIN client for the end-to-end scan tests: it opens the Velmora source through our
// Data Source Manager in a private copy of the staged tree, sets one-value capabilities,
// enables without the user interface and takes the image by memory transfer, putting every
// strip where its offsets say (also the vertical strips of a rotated image), with the 'PROG'
// values the source reported; or by file transfer into a PICT file, or by native transfer as
// the picture handle's bytes.
#pragma once

#include "platform/core/MacMemory.h"
#include "platform/files/PosixBridge.h"
#include "platform/twain/DSM.h"
#include "platform/twain/TwainStrings.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace scantest {

namespace fs = std::filesystem;

struct Scan {
    TW_UINT16 enableRc = TWRC_FAILURE;
    TW_UINT16 rc = TWRC_FAILURE;         // of the last memory transfer call
    TW_UINT16 condition = TWCC_SUCCESS;  // after a failure
    TW_IMAGEINFO info{};
    UInt32 rowBytes = 0;
    std::vector<UInt8> pixels;  // rows of rowBytes
    std::vector<UInt32> progress;
    int emptyStrips = 0;
    int placedStrips = 0;     // strips other than whole rows in order (bands, rows from the bottom)
    bool neverEnded = false;  // the transfer went on past any sensible number of calls

    UInt32 nextRow = 0;

    const UInt8* Row(UInt32 y) const { return pixels.data() + size_t(y) * rowBytes; }
    // A sample of an 8-bit-per-sample image (channel 0 for grey).
    int At(UInt32 x, UInt32 y, int channel = 0) const { return Row(y)[x * info.SamplesPerPixel + channel]; }
};

// A picture by file or native transfer.
struct Picture {
    TW_UINT16 enableRc = TWRC_FAILURE;
    TW_UINT16 rc = TWRC_FAILURE;  // of the transfer
    TW_UINT16 condition = TWCC_SUCCESS;
    TW_IMAGEINFO info{};
    std::vector<UInt8> handle;  // the native picture's bytes
};

inline std::vector<UInt32>* sProgress = nullptr;
// Run at each 'PROG' value, inside the source's call (a test injects a fault there).
inline std::function<void(UInt32 done)> sProgressHook;

inline void ProgressProc(UInt32 done, UInt32)
{
    if (sProgress)
        sProgress->push_back(done);
    if (sProgressHook)
        sProgressHook(done);
}

class Client {
public:
    // manufacturer names the client's maker, for the source's client quirks.
    explicit Client(const char* manufacturer = "")
    {
        for (const char* domain : {"Library", "System"})
            fs::copy(fs::path(STAGE_ROOT) / domain, m_root.root() / domain, fs::copy_options::recursive);
        SetTwString(m_app.Manufacturer, manufacturer);
        SetTwString(m_app.ProductName, "Scan Test");
        m_app.ProtocolMajor = TWON_PROTOCOLMAJOR;
        m_app.ProtocolMinor = TWON_PROTOCOLMINOR;
        SetTwString(m_source.ProductName, "Velmora 5710K");
    }
    ~Client()
    {
        if (m_open)
            Close();
        if (m_managerOpen)
            DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
    }

    const testsupport::TempRoot& root() const { return m_root; }

    // The client's identity as the source sees it (before Open): its quirk questions read it.
    void Identify(const char* manufacturer, const char* family, const char* product)
    {
        SetTwString(m_app.Manufacturer, manufacturer);
        SetTwString(m_app.ProductFamily, family);
        SetTwString(m_app.ProductName, product);
    }

    TW_UINT16 Entry(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data)
    {
        return DSM_Entry(&m_app, &m_source, dg, dat, msg, data);
    }
    TW_UINT16 Condition()
    {
        TW_STATUS status{};
        Entry(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    // An operation the manager answers itself (no destination), and its condition.
    TW_UINT16 Manager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data)
    {
        return DSM_Entry(&m_app, nullptr, dg, dat, msg, data);
    }
    TW_UINT16 ManagerCondition()
    {
        TW_STATUS status{};
        Manager(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    TW_IDENTITY& source() { return m_source; }
    // Closes the source, then the manager, as a client ends its session: the two answers. What
    // either refused is closed again at destruction.
    std::pair<TW_UINT16, TW_UINT16> CloseSourceAndManager()
    {
        const TW_UINT16 source =
            m_open ? Manager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source) : TW_UINT16(TWRC_SUCCESS);
        m_open = m_open && source != TWRC_SUCCESS;
        const TW_UINT16 manager = Manager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
        m_managerOpen = m_managerOpen && manager != TWRC_SUCCESS;
        return {source, manager};
    }

    bool Open()
    {
        if (!m_managerOpen && DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr) == TWRC_SUCCESS)
            m_managerOpen = true;
        m_open = m_managerOpen && Entry(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source) == TWRC_SUCCESS;
        if (!m_open)
            m_openCondition = ManagerCondition();
        if (m_open)
            Entry(DG_CONTROL, 0x8001, 0x8001, reinterpret_cast<void*>(&ProgressProc));
        return m_open;
    }
    void Close()
    {
        TW_USERINTERFACE ui{0, 0, nullptr};
        TW_PENDINGXFERS pending{};
        Entry(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        Entry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        Entry(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
        m_open = false;
    }

    // The current value of a one-value capability (16-bit items widened), 0xFFFFFFFF when the
    // source answers none.
    UInt32 GetCurrent(TW_UINT16 id)
    {
        TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
        if (Entry(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS || !cap.hContainer)
            return 0xFFFFFFFF;
        const auto* one = reinterpret_cast<const TW_ONEVALUE*>(*cap.hContainer);
        UInt32 value = 0;
        std::memcpy(&value, *cap.hContainer + offsetof(TW_ONEVALUE, Item), sizeof value);
        if (one->ItemType == TWTY_UINT16 || one->ItemType == TWTY_INT16 || one->ItemType == TWTY_BOOL)
            value &= 0xFFFF;
        DisposeHandle(cap.hContainer);
        return value;
    }

    TW_UINT16 SetOne(TW_UINT16 id, TW_UINT16 type, TW_UINT32 value)
    {
        TW_CAPABILITY cap{id, TWON_ONEVALUE, NewHandleClear(sizeof(TW_ONEVALUE) + 4)};
        auto* one = reinterpret_cast<TW_ONEVALUE*>(*cap.hContainer);
        one->ItemType = type;
        std::memcpy(&one->Item, &value, sizeof value);
        const TW_UINT16 rc = Entry(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        DisposeHandle(cap.hContainer);
        return rc;
    }
    TW_UINT16 SetFix32(TW_UINT16 id, float value)
    {
        TW_FIX32 fix;
        const SInt32 v = SInt32(value * 65536.0f + (value >= 0 ? 0.5f : -0.5f));
        fix.Whole = TW_INT16(v >> 16);
        fix.Frac = TW_UINT16(v & 0xFFFF);
        TW_UINT32 word = 0;
        std::memcpy(&word, &fix, sizeof word);
        return SetOne(id, TWTY_FIX32, word);
    }
    // Inches from the glass's corner.
    TW_UINT16 SetArea(float left, float top, float right, float bottom)
    {
        TW_IMAGELAYOUT layout{};
        auto fix = [](float v) {
            TW_FIX32 f;
            const SInt32 w = SInt32(v * 65536.0f + 0.5f);
            f.Whole = TW_INT16(w >> 16);
            f.Frac = TW_UINT16(w & 0xFFFF);
            return f;
        };
        layout.Frame = TW_FRAME{fix(left), fix(top), fix(right), fix(bottom)};
        layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
        return Entry(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
    }

    // Enables without the user interface and transfers one image. between runs after each
    // transfer call (a test cancels or injects a fault there); its true ends the scan loop.
    Scan TakeImage(UInt32 bufferBytes = 0, const std::function<bool(Scan&, int call)>& between = {})
    {
        Scan scan;
        sProgress = &scan.progress;
        if (!Begin(scan.enableRc, scan.rc, scan.condition, scan.info)) {
            sProgress = nullptr;
            return scan;
        }
        const UInt32 bits = UInt32(scan.info.BitsPerPixel);
        scan.rowBytes = (bits * UInt32(scan.info.ImageWidth) + 7) / 8;
        if (!m_stripSink)
            scan.pixels.assign(size_t(scan.rowBytes) * UInt32(scan.info.ImageLength), 0);
        TW_SETUPMEMXFER setup{};
        Entry(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
        std::vector<UInt8> buffer(bufferBytes ? bufferBytes : setup.Preferred);
        for (int call = 0;; ++call) {
            TW_IMAGEMEMXFER strip{};
            const UInt32 length = call > 0 && m_laterBuffer ? std::min<UInt32>(m_laterBuffer, UInt32(buffer.size()))
                                                           : UInt32(buffer.size());
            strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, length, buffer.data()};
            scan.rc = Entry(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
            if (scan.rc != TWRC_SUCCESS && scan.rc != TWRC_XFERDONE) {
                scan.condition = Condition();
                break;
            }
            if (strip.BytesWritten == 0)
                ++scan.emptyStrips;
            else if (m_stripSink)
                m_stripSink(scan, strip, buffer.data());
            else
                Place(scan, strip, buffer.data());
            if (scan.rc == TWRC_XFERDONE)
                break;
            if (between && between(scan, call))
                break;
            if (call > 50000000) {
                scan.neverEnded = true;
                break;
            }
        }
        End();
        sProgress = nullptr;
        return scan;
    }

    // The image by file transfer into the PICT file (a path on the test's volume).
    Picture TakeFile(const fs::path& file)
    {
        Picture picture;
        if (!Begin(picture.enableRc, picture.rc, picture.condition, picture.info))
            return picture;
        FSSpec spec{};
        platform::files::SpecFromPath(file.string(), spec);
        TW_SETUPFILEXFER2 setup{spec.name, TWTY_STR64, TWFF_PICT, spec.vRefNum, TW_UINT32(spec.parID)};
        picture.rc = Entry(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &setup);
        if (picture.rc != TWRC_XFERDONE)
            picture.condition = Condition();
        End();
        return picture;
    }

    // The image by native transfer: the picture handle's bytes (the handle is disposed of).
    Picture TakeNative()
    {
        Picture picture;
        if (!Begin(picture.enableRc, picture.rc, picture.condition, picture.info))
            return picture;
        TW_HANDLE handle = nullptr;  // a PicHandle
        picture.rc = Entry(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        if (picture.rc != TWRC_XFERDONE)
            picture.condition = Condition();
        if (handle) {
            picture.handle.assign(reinterpret_cast<UInt8*>(*handle), reinterpret_cast<UInt8*>(*handle) + GetHandleSize(handle));
            DisposeHandle(handle);
        }
        End();
        return picture;
    }

    // The driver's temporary files anywhere in the test's tree.
    std::vector<std::string> TemporaryFiles() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(m_root.path()))
            if (entry.path().filename().string().rfind("~LV", 0) == 0)
                found.push_back(entry.path().string());
        return found;
    }

    // The driver's temporary files this process has open, named or not: the raw scan's spool
    // loses its name as soon as it is made, so only its open descriptor shows it.
    static std::vector<std::string> OpenTemporaryFiles()
    {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& fd : fs::directory_iterator("/proc/self/fd", error)) {
            const std::string target = fs::read_symlink(fd.path(), error).string();
            if (!error && target.find("/~LV") != std::string::npos)
                found.push_back(target);
        }
        return found;
    }

private:
    // Enables without the user interface and asks for the image information.
    bool Begin(TW_UINT16& enableRc, TW_UINT16& rc, TW_UINT16& condition, TW_IMAGEINFO& info)
    {
        TW_USERINTERFACE ui{0, 0, nullptr};
        enableRc = Entry(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
        if (enableRc != TWRC_SUCCESS) {
            condition = Condition();
            Entry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            return false;
        }
        rc = Entry(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
        if (rc != TWRC_SUCCESS) {
            condition = Condition();
            End();  // as a client does: no image, so no transfer; back to state 4
            return false;
        }
        return true;
    }
    // Ends the transfer, drops any left, and disables.
    void End()
    {
        TW_USERINTERFACE ui{0, 0, nullptr};
        TW_PENDINGXFERS pending{};
        Entry(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        if (pending.Count != 0)
            Entry(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        Entry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    }

    static void Place(Scan& scan, const TW_IMAGEMEMXFER& strip, const UInt8* data)
    {
        const UInt32 bits = UInt32(scan.info.BitsPerPixel);
        if (strip.XOffset != 0 || strip.Columns != UInt32(scan.info.ImageWidth) || strip.YOffset != scan.nextRow)
            ++scan.placedStrips;
        scan.nextRow = strip.YOffset + strip.Rows;
        for (UInt32 r = 0; r < strip.Rows; ++r) {
            const UInt32 y = strip.YOffset + r;
            if (y >= UInt32(scan.info.ImageLength))
                break;
            const UInt8* from = data + size_t(r) * strip.BytesPerRow;
            UInt8* to = scan.pixels.data() + size_t(y) * scan.rowBytes;
            if (bits % 8 == 0) {
                const UInt32 bytes = bits / 8;
                std::memcpy(to + size_t(strip.XOffset) * bytes, from, size_t(strip.Columns) * bytes);
                continue;
            }
            for (UInt32 c = 0; c < strip.Columns; ++c) {
                const UInt32 x = strip.XOffset + c;
                const bool on = (from[c / 8] >> (7 - c % 8)) & 1;
                if (on)
                    to[x / 8] |= UInt8(0x80 >> (x % 8));
                else
                    to[x / 8] &= UInt8(~(0x80 >> (x % 8)));
            }
        }
    }

    testsupport::TempRoot m_root;
    TW_IDENTITY m_app{};
    TW_IDENTITY m_source{};
    bool m_managerOpen = false;
    bool m_open = false;

public:
    TW_UINT16 m_openCondition = TWCC_SUCCESS;
    // The buffer the client offers after the first call (0: the same).
    UInt32 m_laterBuffer = 0;
    // When set, TakeImage hands each strip here as it comes and keeps no pixels (a benchmark
    // that looks at a large image without holding it).
    std::function<void(const Scan&, const TW_IMAGEMEMXFER&, const UInt8*)> m_stripSink;
};

// The grey steps' corner of the chart: 2 x 1 inches (three steps and a bit) at 50 dpi,
// 100 x 50 pixels, in the given pixel type and depth, with no progress indicators.
inline void SmallArea(Client& client, TW_UINT16 pixelType, TW_UINT16 depth)
{
    ASSERT_EQ(client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS);
    ASSERT_EQ(client.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, pixelType), TWRC_SUCCESS);
    ASSERT_EQ(client.SetOne(ICAP_BITDEPTH, TWTY_UINT16, depth), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_XRESOLUTION, 50), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_YRESOLUTION, 50), TWRC_SUCCESS);
    ASSERT_EQ(client.SetArea(0.2f, 0.5f, 2.2f, 1.5f), TWRC_SUCCESS);
}

} // namespace scantest
