// The Toolbox's own resource templates, read from the bundles' resource files: windows
// ('WIND'), controls ('CNTL'), menus ('MENU'), alerts ('ALRT' with its 'DITL') and string
// lists ('STR#'). Each of the input's resources is made into its object, drawn and disposed of.
#include "fuzz/support/Files.h"
#include "fuzz/support/ResourceSet.h"
#include "platform/alerts/AlertTemplates.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/core/MacMemory.h"
#include "platform/resources/MacResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Windows.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Most resources are made by id through the Toolbox calls, which search the open resource file;
// only ALRT and DITL bytes are also given straight to their parsers. Objects are disposed of
// within the step that made them, so they do not pile up over an input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static's initialiser runs once, so the limit of 64 << 20 = 67108864 bytes is set at the
    // first input and stays for the later ones.
    static const bool limited = [] {
        // The process's memory, as a machine would have it.
        MemTestSetAllocationLimit(Size(64) << 20);
        return true;
    }();
    (void)limited;
    const auto image = fuzz::ReadResourceSet(data, size);
    // Must be open before the loop, since the calls there pass only an id and find the data
    // through it.
    fuzz::ScopedResourceFile file(image);
    if (!file.IsOpen())
        return 0;
    // Controls need a window to live in, so one host serves all CNTL resources of the input.
    Rect hostBounds{60, 60, 300, 400};
    WindowRef host = nullptr;
    CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &hostBounds, &host);
    for (const auto& r : image.resources) {
        switch (r.type) {
        case 'WIND':
            // The -1 asks for the window in front of all others, and the null storage lets the
            // Window Manager allocate it.
            if (WindowRef w = GetNewCWindow(r.id, nullptr, reinterpret_cast<WindowRef>(-1))) {
                ShowWindow(w);
                DisposeWindow(w);
            }
            break;
        case 'CNTL':
            // The host can be null if its creation failed; controls are then skipped and the other
            // types still run.
            if (host)
                if (ControlRef c = GetNewControl(r.id, host)) {
                    Draw1Control(c);
                    DisposeControl(c);
                }
            break;
        case 'MENU':
            if (MenuRef m = GetMenu(r.id)) {
                // Item numbers start at 1; the cap of 64 bounds the work when a menu has very many
                // items.
                for (MenuItemIndex i = 1; i <= CountMenuItems(m) && i <= 64; ++i) {
                    Str255 text{};
                    GetMenuItemText(m, i, text);
                }
                InsertMenu(m, 0);
                DrawMenuBar();
                // The menu leaves the menu bar before it is disposed of, and its id has to be read
                // while it still exists.
                DeleteMenu(GetMenuID(m));
                DisposeMenu(m);
            }
            break;
        case 'ALRT': {
            platform::alerts::AlertTemplate alert;
            platform::alerts::ParseAlertTemplate(r.data.data(), r.data.size(), alert);
            // Runs the whole alert by id, including the lookup of the item list its template
            // names.
            Alert(r.id, nullptr);
            break;
        }
        case 'DITL': {
            std::vector<platform::alerts::DialogItem> items;
            // Parsed directly, so an item list that no alert names is exercised too.
            platform::alerts::ParseItemList(r.data.data(), r.data.size(), items);
            break;
        }
        case 'STR#':
            // Indexes start at 1 and run to 8 whatever the count, so a list of three is also asked
            // for strings 4 to 8.
            for (SInt16 i = 1; i <= 8; ++i) {
                Str255 text{};
                GetIndString(text, r.id, i);
            }
            break;
        default:
            break;
        }
    }
    if (host)
        DisposeWindow(host);
    // The early return above skips this, as no alert has run by then.
    alerts_test::Reset();
    return 0;
}
