// The cursor state: what would show, kept for tests.
#include "platform/quickdraw/QDCursors.h"
#include "platform/quickdraw/QDCursorHook.h"
#include "platform/quickdraw/QDInternal.h"
#include "platform/quickdraw/QDTestAPI.h"

#if VELMORA_QUICKDRAW_HAVE_RESOURCES
#include "platform/resources/MacResources.h"
#endif
#include "platform/core/MacMemory.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Guards State() and the map of made cursors in GetCursor. The mutex is not recursive, so Notify
// or any cursor call that locks must not be made while it is held.
std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}
qdtest::CursorState& State()
{
    static qdtest::CursorState state;
    return state;
}

// The arrow: a classic 16 x 16 image with its hot spot at the tip.
const Cursor& Arrow()
{
    static const Cursor arrow = {
        {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00,
         0x4600, 0x0600, 0x0300, 0x0300, 0x0000},
        {0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80, 0xFFC0, 0xFFE0, 0xFE00,
         0xEF00, 0xCF00, 0x0780, 0x0780, 0x0380},
        {1, 1}};
    return arrow;
}

// Built-in cursors 1 to 4 (I-beam, cross, plus, watch) as simple images.
Cursor BuiltIn(SInt16 id)
{
    Cursor c{};
    switch (id) {
    case iBeamCursor:
        // 0x0100 is bit 8, which is column 7 counted from the left, so the stem runs down the
        // column the hot spot names (row 8, column 7).
        for (int i = 1; i < 15; ++i) c.data[i] = 0x0100;
        c.data[0] = c.data[15] = 0x0C60;
        c.hotSpot = {8, 7};
        break;
    case crossCursor:
    case plusCursor:
        for (int i = 0; i < 16; ++i) c.data[i] = 0x0100;
        // 0xFFFE sets columns 0 to 14, giving seven pixels on either side of the upright in column
        // 7.
        c.data[7] = 0xFFFE;
        c.hotSpot = {7, 7};
        break;
    default:  // watch
        for (int i = 0; i < 16; ++i) c.data[i] = (i < 3 || i > 12) ? 0x0FF0 : 0x1FF8;
        c.hotSpot = {8, 8};
        break;
    }
    std::memcpy(c.mask, c.data, sizeof c.mask);
    return c;
}

// The caller must hold the lock. Hiding and showing do not come through here, so they leave the
// change count alone.
void Changed()
{
    State().obscured = false;
    ++State().changes;
}

std::atomic<QDCursorHook> g_hook{nullptr};

// Tells the display what shows now; called with the lock released.
void Notify()
{
    // Read once, so the null test and the call below use the same pointer even if another thread
    // swaps the hook in between.
    QDCursorHook hook = g_hook.load();
    if (!hook) return;
    QDShownCursor shown;
    {
        // The state is copied under the lock and the hook runs after its release, so a hook that
        // asks for CurrentCursor does not deadlock.
        std::lock_guard<std::mutex> guard(Lock());
        const qdtest::CursorState& s = State();
        shown.hidden = s.hideLevel > 0;
        shown.isTheme = s.kind == qdtest::CursorKind::Theme;
        shown.themeCursor = s.theme;
        // Choosing the arrow through SetThemeCursor leaves the custom image as it was, hence
        // Arrow() here. For a theme cursor the image is just the last one stored.
        shown.image = s.kind == qdtest::CursorKind::Arrow ? Arrow() : s.custom;
    }
    hook(shown);
}

}  // namespace

void QDSetCursorHook(QDCursorHook hook)
{
    g_hook = hook;
    // A newly set hook hears the present state at once instead of waiting for the next change.
    Notify();
}

void InitCursor()
{
    {
        std::lock_guard<std::mutex> guard(Lock());
        State().kind = qdtest::CursorKind::Arrow;
        State().custom = Arrow();
        // Drops any nested hides, so the cursor shows however many HideCursor calls came before.
        State().hideLevel = 0;
        Changed();
    }
    Notify();
}

void SetCursor(const Cursor* crsr)
{
    if (!crsr) return;
    {
        std::lock_guard<std::mutex> guard(Lock());
        // Compared by content, not address: a caller's copy from GetQDGlobalsArrow still counts as
        // the arrow.
        State().kind = std::memcmp(crsr, &Arrow(), sizeof(Cursor)) == 0 ? qdtest::CursorKind::Arrow : qdtest::CursorKind::Custom;
        State().custom = *crsr;
        Changed();
    }
    Notify();
}

CursHandle GetCursor(SInt16 cursorID)
{
#if VELMORA_QUICKDRAW_HAVE_RESOURCES
    Handle h = GetResource(FourCC("CURS"), cursorID);
    // 32 bytes of image, 32 of mask and 4 of hot spot make 68.
    if (h && GetHandleSize(h) >= 68) {
        // 'CURS' resources are big-endian; the record is made once per id, read field by field.
        static std::map<SInt16, CursHandle> made;
        std::lock_guard<std::mutex> guard(Lock());
        // The slot starts null and stays null if the allocation fails, so the next call tries
        // again. Once filled, the same handle goes to each caller asking for that id.
        CursHandle& slot = made[cursorID];
        if (!slot) {
            const UInt8* p = reinterpret_cast<const UInt8*>(*h);
            auto at = [&](int i) { return UInt16(p[i] << 8 | p[i + 1]); };
            Cursor c{};
            for (int i = 0; i < 16; ++i) {
                c.data[i] = at(i * 2);
                c.mask[i] = at(32 + i * 2);
            }
            // The vertical coordinate comes first, at byte 64, then the horizontal one at 66.
            c.hotSpot = Point{SInt16(at(64)), SInt16(at(66))};
            Handle copy = nullptr;
            if (PtrToHand(&c, &copy, sizeof c) == noErr) slot = reinterpret_cast<CursHandle>(copy);
        }
        if (slot) return slot;
    }
#endif
    // This test also keeps the index into builtIn in range; entry 0 is not used.
    if (cursorID < iBeamCursor || cursorID > watchCursor)
        return nullptr;
    static CursHandle builtIn[5] = {};
    static std::once_flag once;
    // Runs a single time, so an entry whose allocation failed stays null from then on.
    std::call_once(once, [] {
        for (SInt16 id = 1; id <= 4; ++id) {
            Cursor c = BuiltIn(id);
            Handle h = nullptr;
            if (PtrToHand(&c, &h, sizeof c) == noErr) builtIn[id] = reinterpret_cast<CursHandle>(h);
        }
    });
    return builtIn[cursorID];
}

OSStatus SetThemeCursor(ThemeCursor inCursor)
{
    if (inCursor > kThemeNotAllowedCursor) return themeBadCursorIndexErr;
    {
        std::lock_guard<std::mutex> guard(Lock());
        State().kind = inCursor == kThemeArrowCursor ? qdtest::CursorKind::Arrow : qdtest::CursorKind::Theme;
        State().theme = inCursor;
        State().animationStep = 0;
        Changed();
    }
    Notify();
    return noErr;
}

OSStatus SetAnimatedThemeCursor(ThemeCursor inCursor, UInt32 inAnimationStep)
{
    OSStatus err = SetThemeCursor(inCursor);
    if (err == noErr) {
        std::lock_guard<std::mutex> guard(Lock());
        // Stored after SetThemeCursor because that call sets the step back to 0. It takes the lock
        // itself, so the lock cannot be held across both.
        State().animationStep = inAnimationStep;
    }
    return err;
}

void HideCursor()
{
    {
        std::lock_guard<std::mutex> guard(Lock());
        // Hides nest: two HideCursor calls need two ShowCursor calls before the cursor shows.
        ++State().hideLevel;
    }
    Notify();
}

void ShowCursor()
{
    {
        std::lock_guard<std::mutex> guard(Lock());
        // Stops at zero, so a surplus ShowCursor does not cancel a later HideCursor.
        if (State().hideLevel > 0) --State().hideLevel;
        State().obscured = false;
    }
    Notify();
}

void ObscureCursor()
{
    std::lock_guard<std::mutex> guard(Lock());
    // Lasts until ShowCursor or the next cursor change. The hook is not called, since what Notify
    // passes on has no field for it.
    State().obscured = true;
}

Cursor* GetQDGlobalsArrow(Cursor* arrow)
{
    if (arrow) *arrow = Arrow();
    return arrow;
}

namespace qdtest {
CursorState CurrentCursor()
{
    std::lock_guard<std::mutex> guard(Lock());
    return State();
}
void ResetCursorState()
{
    std::lock_guard<std::mutex> guard(Lock());
    // The hook stays installed and is not told about the reset.
    State() = CursorState{};
}
}  // namespace qdtest
