// Window layouts: 'PPob' object streams and the 'WIND', 'MENU', 'Txtr', 'tab#', 'RidL',
// 'STR#' and icon resources they name, as the driver's bundles ship them. Every layout of the
// input is reanimated as a window (or, when it is a view, inside a host window), linked to a
// listener through its 'RidL' lists, shown and drawn, then deleted.
#include "fuzz/support/Files.h"
#include "fuzz/support/ResourceSet.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LCaption.h"
#include "platform/powerplant/LColorEraseAttachment.h"
#include "platform/powerplant/LDialogBox.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LMultiPanelView.h"
#include "platform/powerplant/LOffscreenView.h"
#include "platform/powerplant/LRadioGroup.h"
#include "platform/powerplant/LScrollerView.h"
#include "platform/powerplant/LTabGroup.h"
#include "platform/powerplant/LTableView.h"
#include "platform/powerplant/LTextEditView.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/LWindowThemeAttachment.h"
#include "platform/powerplant/UControlRegistry.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/powerplant/URegistrar.h"
#include "platform/ui/Windows.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class Listener : public LListener {
public:
    void ListenToMessage(MessageT, void*) override {}
};

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The process's memory, as a machine would have it: a layout that asks for more fails.
    MemTestSetAllocationLimit(Size(64) << 20);
    UControlRegistry::RegisterAMClasses();
    RegisterClass_(LPane);
    RegisterClass_(LView);
    RegisterClass_(LWindow);
    RegisterClass_(LDialogBox);
    RegisterClass_(LCaption);
    RegisterClass_(LColorEraseAttachment);
    RegisterClass_(LMultiPanelView);
    RegisterClass_(LOffscreenView);
    RegisterClass_(LRadioGroup);
    RegisterClass_(LScrollerView);
    RegisterClass_(LTabGroup);
    RegisterClass_(LTableView);
    RegisterClass_(LTextEditView);
    RegisterClass_(LWindowThemeAttachment);
}

void Exercise(LWindow* window, const std::vector<SInt16>& lists)
{
    Listener listener;
    for (SInt16 id : lists) {
        try {
            UReanimator::LinkListenerToControls(&listener, window, id);
        } catch (const LException&) {
        }
    }
    window->Show();
    window->UpdatePort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    const auto image = fuzz::ReadResourceSet(data, size);
    fuzz::ScopedResourceFile file(image);
    if (!file.IsOpen())
        return 0;
    std::vector<SInt16> layouts, lists;
    for (const auto& r : image.resources) {
        if (r.type == ResType_PPob)
            layouts.push_back(r.id);
        if (r.type == ResType_IDList)
            lists.push_back(r.id);
    }
    {
        LCommander top(nullptr);
        LCommander::SetTopCommander(&top);
        std::unique_ptr<LWindow> host;  // for the layouts that are views
        for (SInt16 id : layouts) {
            try {
                LWindow* window = LWindow::CreateWindow(id, &top);
                Exercise(window, lists);
                delete window;
                continue;
            } catch (const LException&) {
            }
            try {
                if (!host)
                    host = std::make_unique<LWindow>(&top, Rect{60, 60, 260, 360}, nullptr, windAttr_Regular);
                if (UReanimator::CreateView(id, host.get(), &top))
                    Exercise(host.get(), lists);
            } catch (const LException&) {
            }
        }
        host.reset();
        LCommander::SetTopCommander(nullptr);
    }
    // A window a damaged layout left behind would meet the next input: it must not be there.
    if (GetWindowList())
        __builtin_trap();
    alerts_test::Reset();
    return 0;
}
