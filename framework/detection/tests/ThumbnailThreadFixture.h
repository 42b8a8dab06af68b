// What the thumbnail thread's tests share: a root with the installed frame-detection file (or one
// the test writes) in the driver's folder, a source controller holding the model's scanner, the
// deferred-message queue, previews of the virtual film adapter's holders as film images, a
// listener that keeps every broadcast (and the thumbnails it is given), and one pass run from
// the resume to the thread's suspending itself.
#pragma once

#include "framework/detection/CThumbnailThread.h"
#include "framework/engine/CLV102.h"
#include "framework/engine/CMessageSender.h"
#include "framework/engine/ShowMessage.h"
#include "framework/film/CFImage.h"
#include "framework/twain/CIop.h"
#include "platform/powerplant/LListener.h"
#include "sim/FilmScene.h"
#include "testsupport/TempRoot.h"
#include "tools/framecases/FilmPreview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace thumbtest {

// The source controller with the model's scanner, as the thread finds it through CIop.
class ScannerController : public CIop {
public:
    ScannerController() : CIop(nullptr) { m_scanner = new CLV102; }
    bool IsDsEvent(EventRecord*) override { return false; }
    void ProcessNextEvent(EventRecord*) override {}
};

// One broadcast with what its payload said at the time.
struct Heard {
    MessageT message = 0;
    void* param = nullptr;
    SInt32 value = 0;         // 'TmFt', 'TmFs', 'TmCt'
    Rect rect{0, 0, 0, 0};    // 'ThSz' as it came
    SThumbnailInfo info;      // 'TmIm'
    SCapsResult first;        // 'CpFs'
};

// Keeps every broadcast of the thread and owns the thumbnails it is given. A test may rewrite
// 'ThSz' rectangles and act on each 'TmIm'.
class PassListener : public LListener {
public:
    std::vector<Heard> heard;
    std::vector<std::unique_ptr<CImage>> thumbnails;
    std::function<void(Rect&)> onSize;
    std::function<void(const SThumbnailInfo&)> onImage;

    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        Heard h;
        h.message = inMessage;
        h.param = ioParam;
        switch (inMessage) {
        case kMsgThumbnailFilmNeg:
        case kMsgThumbnailFilmType:
            h.value = *static_cast<SInt32*>(ioParam);
            break;
        case kMsgThumbnailCount:
            h.value = SInt32(*static_cast<UInt32*>(ioParam));
            break;
        case kMsgThumbnailSize:
            h.rect = *static_cast<Rect*>(ioParam);
            if (onSize)
                onSize(*static_cast<Rect*>(ioParam));
            break;
        case kMsgThumbnailFirst:
            h.first = *static_cast<SCapsResult*>(ioParam);
            break;
        case kMsgThumbnailImage:
            h.info = *static_cast<SThumbnailInfo*>(ioParam);
            thumbnails.emplace_back(h.info.image);
            break;
        default:
            break;
        }
        heard.push_back(h);
        if (inMessage == kMsgThumbnailImage && onImage)
            onImage(h.info);
    }
    // The messages as text, e.g. "TmPg TmFs TmCt ThSz TmIm".
    std::string Sequence() const
    {
        std::string s;
        for (const Heard& h : heard) {
            if (!s.empty())
                s += ' ';
            for (int shift = 24; shift >= 0; shift -= 8)
                s += char((h.message >> shift) & 0xFF);
        }
        return s;
    }
    std::vector<Heard> Of(MessageT inMessage) const
    {
        std::vector<Heard> found;
        for (const Heard& h : heard)
            if (h.message == inMessage)
                found.push_back(h);
        return found;
    }
    void Clear()
    {
        heard.clear();
        thumbnails.clear();
    }
};

// The installed frame-detection file's text.
inline std::string InstalledFramesText()
{
    std::ifstream in(FRAMES_FILE);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One frame of the parameter file's debug path, which answers every preview with its frames.
struct DebugFrame {
    int left, top, right, bottom; // inclusive
    int filmType;
    int negPos;
};

// The installed file with the debug path on and these frames in it.
inline std::string DebugFramesText(const std::vector<DebugFrame>& frames)
{
    std::string text = InstalledFramesText();
    auto replaceLine = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    };
    replaceLine("Debug_flag = 0", "Debug_flag = 1");
    std::string block = "DebugNumber = " + std::to_string(frames.size()) + "\n";
    for (const DebugFrame& f : frames)
        block += "DebugRect.x = " + std::to_string(f.left) + "\nDebugRect.y = " + std::to_string(f.top) +
                 "\nDebugRect.r = " + std::to_string(f.right) + "\nDebugRect.b = " + std::to_string(f.bottom) +
                 "\nDebugType1 = " + std::to_string(f.filmType) + "\nDebugType3 = " + std::to_string(f.negPos) + "\n";
    const size_t start = text.find("DebugNumber = ");
    const size_t end = text.find("DebugType3 = ", start);
    EXPECT_NE(end, std::string::npos);
    if (start != std::string::npos && end != std::string::npos)
        text.replace(start, text.find('\n', end) + 1 - start, block);
    return text;
}

// A preview of the virtual film adapter's holder (535 x 1890 at 200 dpi, 48-bit) as the film
// preview image, marked negative or positive.
inline std::unique_ptr<CFImage> AdapterPreview(const char* film, bool negative)
{
    // Rendered once a program: a preview takes seconds.
    static std::map<std::string, framecases::FilmPreview> rendered;
    auto found = rendered.find(film);
    if (found == rendered.end()) {
        const auto scene = sim::BuiltInFilm(film);
        EXPECT_TRUE(scene) << film;
        if (!scene)
            return nullptr;
        found = rendered.emplace(film, framecases::RenderFilmPreview(*scene)).first;
    }
    const framecases::FilmPreview& preview = found->second;
    const SInt16 width = SInt16(preview.info.width), height = SInt16(preview.info.height);
    auto image = std::make_unique<CFImage>(negative, Rect{0, 0, height, width}, 200, 16, 3, 0, kImageFilm, 0, 0, 0, 0);
    image->ConvertColor(kColorModeColor48, false);
    EXPECT_EQ(image->SetRawData(0, height, preview.data.data()), noErr);
    return image;
}

class ThumbnailThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(DriverFolder());
        WriteFramesFile(InstalledFramesText());
        m_controller = std::make_unique<ScannerController>();
        // The controller deletes the current queue when it goes.
        m_sender = new CMessageSender;
        m_thread = new CThumbnailThread(kDriverThreadOptions, 0x20000);
        m_thread->AddListener(&m_listener);
    }
    void TearDown() override
    {
        if (m_thread)
            m_thread->DeleteThread();
        m_listener.Clear();
        m_controller.reset();
    }

    std::filesystem::path DriverFolder() const { return m_root.root() / "Library/Preferences/Velmora 5710K"; }
    void WriteFramesFile(const std::string& text)
    {
        std::ofstream(DriverFolder() / "Velmora 5710K Frames.txt", std::ios::trunc) << text;
    }
    CScanner* Scanner() const { return m_controller->GetScanner(); }

    // A window's pass over the preview: the frames as the selection leaves them.
    static SThumbnailParam WindowPass(CImage* preview, LWindow* progress = nullptr)
    {
        SThumbnailParam p;
        p.image = preview;
        p.windowPass = 1;
        p.selectArea = 1;
        p.progress = progress;
        return p;
    }
    // One pass, from the resume to the thread's suspending itself.
    void RunPass(const SThumbnailParam& inParam)
    {
        ASSERT_EQ(m_thread->GetState(), kStoppedThreadState);
        m_thread->SetThumbnailParam(inParam);
        m_thread->Resume();
        for (int turns = 0; m_thread->GetState() != kStoppedThreadState; ++turns) {
            ASSERT_LT(turns, 100000) << "the pass does not end";
            CThread::Yield(nullptr);
        }
    }
    // The failure message the pass posted: {code, flag}; {0, -1} when none.
    std::pair<SInt16, SInt32> PostedFailure() const
    {
        uintptr_t code = 0, flag = 0;
        if (!m_sender->ContainsMessage(kMessageShowError, &code, &flag))
            return {0, -1};
        return {SInt16(code), SInt32(flag)};
    }

    testsupport::TempRoot m_root;
    StDisableErr m_quiet;
    CMessageSender* m_sender = nullptr;
    std::unique_ptr<ScannerController> m_controller;
    CThumbnailThread* m_thread = nullptr;
    PassListener m_listener;
};

} // namespace thumbtest
