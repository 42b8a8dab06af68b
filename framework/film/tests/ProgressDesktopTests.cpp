// The driver's progress windows on a desktop (run under xvfb-run), used as a person would while
// a scan runs: a click on Cancel, Escape or Command-period in the scan's progress window
// ("Scanning", window 200), or a click on Cancel in the lamp's warm-up box ("Please Wait",
// window 208), ends the scan with TWRC_CANCEL and takes the window away.
#include "ScanClient.h"

#include "platform/ui/DisplayBackend.h"
#include "testsupport/Desktop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <string>
#include <thread>

namespace {

using scantest::Client;
using scantest::Scan;

// Both windows hold their Cancel button at (300, 80), 80 x 20, in a movable modal frame: a
// one-pixel side and a 22-pixel title bar.
constexpr int kContentLeft = 1, kContentTop = 22;
constexpr int kCancelH = 300 + 40, kCancelV = 80 + 10;

// Someone at the desktop: once the window shows (and has been up a moment, as for a person),
// does what the xdotool arguments say, made from the window's place.
class Person {
public:
    Person(std::string window, std::function<std::string(const desktop::Geometry&)> action, std::string snapshot)
        : m_thread([this, window, action, snapshot] {
              while (!m_stop) {
                  const desktop::Geometry g = desktop::WindowNamed(window);
                  if (g.width > 0) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(300));
                      desktop::Snapshot(g, snapshot);  // the window as the person sees it
                      desktop::Xdo(action(g));
                      m_acted = true;
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          })
    {
    }
    ~Person() { Stop(); }
    Person(const Person&) = delete;
    Person& operator=(const Person&) = delete;

    bool Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_acted;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_acted{false};
    std::thread m_thread;
};

std::string ClickCancel(const desktop::Geometry& g)
{
    const std::string at = std::to_string(g.x + kContentLeft + kCancelH) + " " +
                           std::to_string(g.y + kContentTop + kCancelV);
    // Pressed a moment, as a hand does.
    return "mousemove " + at + " sleep 0.1 mousedown 1 sleep 0.3 mouseup 1";
}

struct CancelCase {
    const char* name;
    const char* window;
    std::function<std::string(const desktop::Geometry&)> action;
};

class ProgressDesktop : public ::testing::TestWithParam<CancelCase> {
protected:
    void SetUp() override
    {
        if (!ui::Display())
            GTEST_SKIP() << "no display server could be opened (run under xvfb-run): desktop windows not tested";
    }
};

TEST_P(ProgressDesktop, TheUserEndsTheScan)
{
    const CancelCase& c = GetParam();
    Client client;
    ASSERT_TRUE(client.Open());
    // Progress in the driver's own window; a scan long enough to be stopped in the middle.
    ASSERT_EQ(client.SetOne(CAP_INDICATORS, TWTY_BOOL, 1), TWRC_SUCCESS);
    ASSERT_EQ(client.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_XRESOLUTION, 50), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_YRESOLUTION, 50), TWRC_SUCCESS);
    ASSERT_EQ(client.SetArea(0.5f, 0.5f, 3.5f, 4.5f), TWRC_SUCCESS);

    Person person(c.window, c.action, std::string("desktop_progress_") + c.name + ".png");
    const Scan scan = client.TakeImage(400 * 4);
    EXPECT_TRUE(person.Stop()) << "the window " << c.window << " never showed";
    EXPECT_EQ(scan.rc, TWRC_CANCEL) << "TWRC_XFERDONE (6): the scan ran to its end";
    ui::Display()->Sync();
    EXPECT_EQ(desktop::WindowNamed(c.window).width, 0) << "the window went with the scan";
}

INSTANTIATE_TEST_SUITE_P(
    Cancels, ProgressDesktop,
    ::testing::Values(CancelCase{"ClickOnCancel", "Scanning", ClickCancel},
                      CancelCase{"Escape", "Scanning", [](const desktop::Geometry&) { return "key Escape"; }},
                      // Ctrl is the Command key on a Linux keyboard.
                      CancelCase{"CommandPeriod", "Scanning", [](const desktop::Geometry&) { return "key ctrl+period"; }},
                      CancelCase{"ClickOnCancelDuringWarmUp", "Please Wait", ClickCancel}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

} // namespace
