// Window groups: a tree whose members (child groups and windows) are kept front to back; the
// window list is the tree read depth first. The standard groups of the classes hang under the
// root in the order of their layers.
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/UIInternal.h"

#include <algorithm>
#include <array>

namespace ui {
namespace {

struct Groups {
    WindowGroupRef root = nullptr;
    // Holds each group from creation to destruction, the root included. IsGroup looks a reference
    // up here before anything reads through it.
    std::vector<WindowGroupRef> live;
};

Groups& G()
{
    static Groups g;
    return g;
}

// Layers front to back; classes sharing a layer keep this order between them.
constexpr std::array<WindowClass, 16> kLayerOrder = {
    kHelpWindowClass, kOverlayWindowClass, kAlertWindowClass, kMovableAlertWindowClass,
    kModalWindowClass, kMovableModalWindowClass, kUtilityWindowClass, kFloatingWindowClass,
    kToolbarWindowClass, kSheetAlertWindowClass, kSheetWindowClass, kDocumentWindowClass,
    kDrawerWindowClass, kPlainWindowClass, kAltPlainWindowClass, kSimpleWindowClass,
};

WindowGroupAttributes StandardAttributes(WindowClass c)
{
    switch (c) {
    case kDocumentWindowClass:
        return kWindowGroupAttrSelectAsLayer;
    case kFloatingWindowClass:
    case kUtilityWindowClass:
    case kToolbarWindowClass:
        return kWindowGroupAttrSelectAsLayer | kWindowGroupAttrSharedActivation;
    default:
        return kWindowGroupAttrSelectAsLayer;
    }
}

// Builds the root and one child group per class on first use; later calls return at once.
// Functions that read the root call it first, so no separate start-up step is needed.
void EnsureStandardGroups()
{
    Groups& g = G();
    if (g.root)
        return;
    g.root = new OpaqueWindowGroupRef;
    g.root->name = "root";
    g.live.push_back(g.root);
    // Appending in table order makes the first class the frontmost layer.
    for (WindowClass c : kLayerOrder) {
        auto* group = new OpaqueWindowGroupRef;
        group->standardClass = c;
        group->attributes = StandardAttributes(c);
        group->parent = g.root;
        // A member entry holds either a group or a window, with the other pointer null.
        g.root->members.push_back({group, nullptr});
        g.live.push_back(group);
    }
}

// Takes the group out of its parent's members and leaves its own members and its place in the live
// list alone, so it can be hung elsewhere.
void Unlink(WindowGroupRef group)
{
    if (!group->parent)
        return;
    auto& m = group->parent->members;
    m.erase(std::remove_if(m.begin(), m.end(), [&](const auto& e) { return e.group == group; }), m.end());
    group->parent = nullptr;
}

// Depth-first walk that keeps member order: a child group's windows appear where the group stands
// among its siblings, which yields the front-to-back list.
void Flatten(WindowGroupRef group, std::vector<WindowRef>& out)
{
    for (const auto& m : group->members) {
        if (m.window)
            out.push_back(m.window);
        else if (m.group)
            Flatten(m.group, out);
    }
}

bool IsAncestor(WindowGroupRef maybeAncestor, WindowGroupRef group)
{
    // Starts at the group itself, so a group counts as its own ancestor. SetWindowGroupParent
    // needs that to refuse a group as its own parent.
    for (WindowGroupRef g = group; g; g = g->parent)
        if (g == maybeAncestor)
            return true;
    return false;
}

void DestroyGroup(WindowGroupRef group)
{
    // Windows and child groups move up to the parent, in place.
    WindowGroupRef parent = group->parent;
    if (parent) {
        auto& pm = parent->members;
        auto it = std::find_if(pm.begin(), pm.end(), [&](const auto& e) { return e.group == group; });
        // Taken before the erase, this is the slot the group's members will fill. With parent
        // members A, X, B and X holding w1 and w2, the result is A, w1, w2, B.
        size_t at = size_t(it - pm.begin());
        if (it != pm.end())
            pm.erase(it);
        for (auto& m : group->members) {
            if (m.window)
                m.window->group = parent;
            if (m.group)
                m.group->parent = parent;
            // Advancing the slot after each insert keeps the members in their old order; the min
            // keeps it within the vector.
            pm.insert(pm.begin() + long(std::min(at, pm.size())), m);
            ++at;
        }
    } else {
        for (auto& m : group->members) {
            if (m.group)
                m.group->parent = nullptr;
        }
    }
    group->members.clear();
    auto& live = G().live;
    // Off the live list before the memory goes, so IsGroup rejects references the caller still
    // holds.
    live.erase(std::remove(live.begin(), live.end(), group), live.end());
    group->magic = 0;
    delete group;
}

}  // namespace

bool IsGroup(WindowGroupRef g)
{
    if (!g)
        return false;
    auto& live = G().live;
    // Compares pointers without reading through them, so a reference to a destroyed group can be
    // tested too.
    return std::find(live.begin(), live.end(), g) != live.end();
}

WindowGroupRef StandardGroup(WindowClass c)
{
    // Searches the root's direct members, which is enough because standard groups cannot be given
    // another parent. A class without a layer gives null.
    EnsureStandardGroups();
    for (const auto& m : G().root->members)
        if (m.group && m.group->standardClass == c)
            return m.group;
    return nullptr;
}

std::vector<WindowRef> WindowList()
{
    EnsureStandardGroups();
    // The result is a snapshot: callers may reorder or dispose windows while looping over it, but
    // must expect its entries to go stale.
    std::vector<WindowRef> out;
    Flatten(G().root, out);
    return out;
}

void AddWindowToGroup(WindowRef w, WindowGroupRef group, bool front)
{
    // Does not take the window out of an earlier group; a caller moving it must call
    // RemoveWindowFromGroup first, or it would be listed twice.
    w->group = group;
    auto& m = group->members;
    if (front) {
        // In front of the group's windows, behind its child groups placed in front of them.
        m.insert(m.begin(), {nullptr, w});
    } else {
        m.push_back({nullptr, w});
    }
    DisplayChanged();
}

void RemoveWindowFromGroup(WindowRef w)
{
    // A window without a group is left alone, with no display change reported.
    if (!w->group)
        return;
    auto& m = w->group->members;
    m.erase(std::remove_if(m.begin(), m.end(), [&](const auto& e) { return e.window == w; }), m.end());
    w->group = nullptr;
    DisplayChanged();
}

// Places w right behind `behind` (same group), or at the back of its group when null.
void MoveWindowBehind(WindowRef w, WindowRef behind)
{
    WindowGroupRef group = w->group;
    auto& m = group->members;
    m.erase(std::remove_if(m.begin(), m.end(), [&](const auto& e) { return e.window == w; }), m.end());
    // A reference window in another group is treated like null: w goes to the back of its own
    // group and never changes group here.
    if (behind && behind->group == group) {
        auto it = std::find_if(m.begin(), m.end(), [&](const auto& e) { return e.window == behind; });
        m.insert(it + 1, {nullptr, w});
    } else {
        m.push_back({nullptr, w});
    }
    DisplayChanged();
}

// Selection orders a window within its group only; the groups keep the order they were given.
void MoveWindowToFront(WindowRef w)
{
    WindowGroupRef group = w->group;
    auto& m = group->members;
    // Taken out first so that the window appears once after the insert.
    m.erase(std::remove_if(m.begin(), m.end(), [&](const auto& e) { return e.window == w; }), m.end());
    m.insert(m.begin(), {nullptr, w});
    DisplayChanged();
}

}  // namespace ui

using namespace ui;

OSStatus CreateWindowGroup(WindowGroupAttributes inAttributes, WindowGroupRef* outGroup)
{
    if (!outGroup)
        return paramErr;
    EnsureStandardGroups();
    auto* group = new OpaqueWindowGroupRef;
    group->attributes = inAttributes;
    // A new group starts in front of the document layer.
    WindowGroupRef doc = StandardGroup(kDocumentWindowClass);
    // Linked by hand in both directions, parent pointer here and member entry below; the two must
    // always agree.
    group->parent = G().root;
    auto& rm = G().root->members;
    auto it = std::find_if(rm.begin(), rm.end(), [&](const auto& e) { return e.group == doc; });
    // Inserting at the document group's position puts the new group just in front of it, behind
    // the layers that stand before it.
    rm.insert(it, {group, nullptr});
    G().live.push_back(group);
    *outGroup = group;
    return noErr;
}

OSStatus RetainWindowGroup(WindowGroupRef inGroup)
{
    if (!IsGroup(inGroup))
        return windowGroupInvalidErr;
    ++inGroup->retainCount;
    return noErr;
}

OSStatus ReleaseWindowGroup(WindowGroupRef inGroup)
{
    if (!IsGroup(inGroup))
        return windowGroupInvalidErr;
    if (inGroup->standardClass || inGroup == G().root)
        return noErr;  // the standard groups live as long as the process
    // The last release dissolves the group but not its windows, which move up into the parent at
    // the same place.
    if (--inGroup->retainCount == 0)
        DestroyGroup(inGroup);
    return noErr;
}

ItemCount GetWindowGroupRetainCount(WindowGroupRef inGroup)
{
    return IsGroup(inGroup) ? inGroup->retainCount : 0;
}

WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass)
{
    return StandardGroup(windowClass);
}

WindowGroupRef GetRootWindowGroup()
{
    EnsureStandardGroups();
    return G().root;
}

OSStatus GetWindowGroupAttributes(WindowGroupRef inGroup, WindowGroupAttributes* outAttributes)
{
    // When both arguments are bad, the null pointer decides the error.
    if (!IsGroup(inGroup) || !outAttributes)
        return !outAttributes ? OSStatus(paramErr) : OSStatus(windowGroupInvalidErr);
    *outAttributes = inGroup->attributes;
    return noErr;
}

OSStatus ChangeWindowGroupAttributes(WindowGroupRef inGroup, WindowGroupAttributes setThese,
                                     WindowGroupAttributes clearThese)
{
    if (!IsGroup(inGroup))
        return windowGroupInvalidErr;
    // A bit in both masks is refused, so the order of setting and clearing cannot matter.
    if (setThese & clearThese)
        return paramErr;
    inGroup->attributes = (inGroup->attributes | setThese) & ~clearThese;
    return noErr;
}

OSStatus SetWindowGroupParent(WindowGroupRef inGroup, WindowGroupRef inNewGroup)
{
    if (!IsGroup(inGroup) || !IsGroup(inNewGroup))
        return windowGroupInvalidErr;
    // The root and the standard groups stay where they are, which keeps the class layers in order.
    if (inGroup == G().root || inGroup->standardClass)
        return windowGroupInvalidErr;
    if (IsAncestor(inGroup, inNewGroup))
        return paramErr;  // a group cannot hang below itself
    Unlink(inGroup);
    inGroup->parent = inNewGroup;
    // The group arrives in front of all the new parent's members, and its windows come along with
    // it.
    inNewGroup->members.insert(inNewGroup->members.begin(), {inGroup, nullptr});
    DisplayChanged();
    return noErr;
}

WindowGroupRef GetWindowGroupParent(WindowGroupRef inGroup)
{
    return IsGroup(inGroup) ? inGroup->parent : nullptr;
}

OSStatus SendWindowGroupBehind(WindowGroupRef inGroup, WindowGroupRef behindGroup)
{
    if (!IsGroup(inGroup) || (behindGroup && !IsGroup(behindGroup)))
        return windowGroupInvalidErr;
    WindowGroupRef parent = inGroup->parent;
    // The root has no parent and so cannot be ordered; nor can a group go behind itself.
    if (!parent || inGroup == behindGroup)
        return windowGroupInvalidErr;
    if (behindGroup && behindGroup->parent != parent)
        return windowGroupInvalidErr;  // only siblings are ordered against each other
    auto& m = parent->members;
    // Removed before the sibling is looked up, because erasing would shift the position found.
    // Sending A behind B in A, B, C gives B, A, C.
    m.erase(std::remove_if(m.begin(), m.end(), [&](const auto& e) { return e.group == inGroup; }), m.end());
    if (behindGroup) {
        auto it = std::find_if(m.begin(), m.end(), [&](const auto& e) { return e.group == behindGroup; });
        m.insert(it + 1, {inGroup, nullptr});
    } else {
        // Null means behind all siblings.
        m.push_back({inGroup, nullptr});
    }
    DisplayChanged();
    return noErr;
}

OSStatus SetWindowGroup(WindowRef inWindow, WindowGroupRef inNewGroup)
{
    if (!IsWindow(inWindow))
        return errInvalidWindowRef;
    // Windows cannot be put straight into the root, since they would then stand outside all the
    // layers.
    if (!IsGroup(inNewGroup) || inNewGroup == G().root)
        return windowGroupInvalidErr;
    // Setting the same group again must not move the window to the front of it.
    if (inWindow->group == inNewGroup)
        return noErr;
    RemoveWindowFromGroup(inWindow);
    AddWindowToGroup(inWindow, inNewGroup, true);
    return noErr;
}

WindowGroupRef GetWindowGroup(WindowRef inWindow)
{
    return IsWindow(inWindow) ? inWindow->group : nullptr;
}

OSStatus SetWindowGroupName(WindowGroupRef inGroup, const void*)
{
    return IsGroup(inGroup) ? OSStatus(noErr) : OSStatus(windowGroupInvalidErr);
}

Boolean IsWindowContainedInGroup(WindowRef inWindow, WindowGroupRef inGroup)
{
    if (!IsWindow(inWindow) || !IsGroup(inGroup))
        return false;
    // The search starts at the window's own group, so both direct and nested membership count.
    return IsAncestor(inGroup, inWindow->group);
}
