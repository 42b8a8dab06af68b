// The simple page of `twscan --ui` on the virtual scanner, on a virtual X server, driven by
// xdotool: its menus open over the page where they are clicked, a choice made with the keys
// shows on the menu's button, the output sizes are those of the interface's language (the
// English staged tree, then the same tree with the Japanese resource file). The screenshots go
// to the test output folder.
#include "TwscanWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using desktop::Shell;
using desktop::Xdo;
using twscanwindow::Running;
using twscanwindow::Wait;

// The page's three pop-up menus: the centre of each button, and the left and right of the
// buttons' text, in the window's content coordinates.
struct Popup {
    int h, v;
};
constexpr Popup kSources{800, 93}, kPurposes{800, 149}, kSizes{780, 205};
constexpr int kTextLeft = 668, kTextRight = 900;

class PageSimpleDesktopTest : public twscanwindow::TwscanWindowTest {
protected:
    int width = 0;
    std::vector<uint8_t> screen;

    void Open()
    {
        Launch();
        if (HasFatalFailure())
            return;
        // The window drawn: the image source's name on its button, the toolbar's icons.
        ASSERT_TRUE(Shows("simple-page-desktop-start.png",
                          [&] { return TitleInk(kSources) > 50 && ToolbarInk() > 50; }))
            << Log();
    }
    void Close()
    {
        Settle();
        Xdo("mousemove " + std::to_string(frame.x + 14) + " " + std::to_string(frame.y + 10) + " click 1");
        for (int i = 0; i < 300 && Running(pid); ++i)
            Wait(0.1);
        EXPECT_FALSE(Running(pid)) << Log();
        EXPECT_EQ(Log().find("Sanitizer"), std::string::npos) << Log();
    }

    // The screen read again until it shows what it should (a loaded machine draws late), or 20
    // seconds; then a screenshot of the window and what lies round it, taken once the state is
    // reached so that the picture shows it.
    bool Shows(const std::string& name, const std::function<bool()>& shows)
    {
        bool shown = false;
        for (int i = 0; i < 40 && !shown; ++i) {
            if (i > 0)
                Wait(0.5);
            int height = 0;
            screen = desktop::Pixels(&width, &height);
            shown = shows();
        }
        const std::string out = std::string(TEST_OUTPUT_DIR) + "/" + name;
        Shell("import -window root -crop " + std::to_string(frame.width + 20) + "x" +
              std::to_string(frame.height + 260) + "+" + std::to_string(frame.x - 10) + "+" +
              std::to_string(frame.y - 10) + " +repage '" + out + "'");
        return shown;
    }
    // Dark pixels of the toolbar's first icon (the information window's): the window drawn
    // beyond the page.
    int ToolbarInk() const
    {
        int ink = 0;
        for (int v = 12; v <= 36; ++v)
            for (int h = 14; h <= 40; ++h)
                ink += Pixel(h, v).r < 100;
        return ink;
    }
    struct Rgb {
        int r = 0, g = 0, b = 0;
    };
    Rgb Pixel(int h, int v) const
    {
        const size_t at = (size_t(Y(v)) * size_t(width) + size_t(X(h))) * 3;
        if (at + 2 >= screen.size())
            return {};
        return Rgb{screen[at], screen[at + 1], screen[at + 2]};
    }
    // Dark pixels of a button's title: more for a longer name.
    int TitleInk(const Popup& inPopup) const
    {
        int ink = 0;
        for (int v = inPopup.v - 6; v <= inPopup.v + 6; ++v)
            for (int h = kTextLeft; h < kTextRight; ++h)
                ink += Pixel(h, v).r < 100;
        return ink;
    }
    // The rows of an open menu below a button: the height of the white column at the text's
    // left, from the button down.
    int MenuDepth(const Popup& inPopup) const
    {
        int v = inPopup.v + 12;
        while (v < frame.height + 200 && Pixel(kTextLeft + 4, v).r == 255 && Pixel(kTextLeft + 4, v).b == 255)
            ++v;
        for (int dark = 0; v < frame.height + 200; ++v) {  // rows of text leave the column white too
            const Rgb p = Pixel(kTextLeft + 4, v);
            if (p.r == 255 && p.b == 255) {
                dark = 0;
                continue;
            }
            if (++dark > 3)
                break;
        }
        return v - inPopup.v;
    }
    // Open and drawn: rows below the button, with their names in them.
    bool MenuOpen(const Popup& inPopup) const
    {
        const int depth = MenuDepth(inPopup);
        int ink = 0;
        for (int v = inPopup.v + 12; v < inPopup.v + depth; ++v)
            for (int h = kTextLeft; h < kTextRight; ++h)
                ink += Pixel(h, v).r < 100;
        return depth > 40 && ink > 100;
    }
};

TEST_F(PageSimpleDesktopTest, MenusOpenWhereClickedAndAChoiceShowsOnItsButton)
{
    Open();
    if (HasFatalFailure())
        return;
    const int photoInk = TitleInk(kSources);

    // The output sizes of print in English on the glass: five entries (film without a preview
    // has no crop to size, so its output size waits for the preview).
    Settle();
    Xdo("mousemove " + At(kSizes.h, kSizes.v) + " click 1");
    EXPECT_TRUE(Shows("simple-page-desktop-sizes.png", [&] { return MenuOpen(kSizes); }));
    const int englishDepth = MenuDepth(kSizes);
    Xdo("key Escape");
    EXPECT_TRUE(Shows("simple-page-desktop-sizes-closed.png", [&] { return !MenuOpen(kSizes); }));

    // The image sources: six, the current one at the button.
    Settle();
    Xdo("mousemove " + At(kSources.h, kSources.v) + " click 1");
    EXPECT_TRUE(Shows("simple-page-desktop-sources.png", [&] { return MenuOpen(kSources); })) << Log();
    // Down to the slide film (the last), chosen with Return.
    Xdo("key Down key Down key Down key Down key Down key Return");
    EXPECT_TRUE(Shows("simple-page-desktop-slide-film.png",
                      [&] { return !MenuOpen(kSources) && TitleInk(kSources) > photoInk + 20; }))
        << "the menu closed, the button shows the slide film";

    // The purposes.
    Settle();
    Xdo("mousemove " + At(kPurposes.h, kPurposes.v) + " click 1");
    EXPECT_TRUE(Shows("simple-page-desktop-purposes.png", [&] { return MenuOpen(kPurposes); }));
    Xdo("key Escape");
    EXPECT_TRUE(Shows("simple-page-desktop-purposes-closed.png", [&] { return !MenuOpen(kPurposes); }));
    Close();

    // The Japanese resource file: the sizes of Japan, one entry more.
    fs::copy_file(KORVEX_JAPANESE_RESOURCE_FILE,
                  root.root() / "Library/Frameworks/Korvex.framework/Contents/Resources/Korvex.rsrc",
                  fs::copy_options::overwrite_existing);
    Open();
    if (HasFatalFailure())
        return;
    Settle();
    Xdo("mousemove " + At(kSizes.h, kSizes.v) + " click 1");
    EXPECT_TRUE(Shows("simple-page-desktop-japanese-sizes.png", [&] { return MenuOpen(kSizes); }));
    EXPECT_GT(MenuDepth(kSizes), englishDepth + 12) << "six sizes against five";
    Xdo("key Escape");
    Close();
}

}  // namespace
