// Menus: items with their metacharacter rules, the menu list, and choosing by script.
#include "platform/ui/UIInternal.h"

#include "platform/core/MacMemory.h"
#include "platform/core/PascalStrings.h"
#include "platform/events/EventTargetInternal.h"
#include "platform/events/UserInput.h"
#include "platform/resources/MacResources.h"
#include "platform/ui/UITestDriver.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace ui {
namespace {

// Keeps menus and their items as plain data in one process-wide state and answers menu choices
// from a queue of scripted ones. NewMenu enters a menu in live, and IsMenu looks there before
// callers' handles are followed; DisposeMenu takes it out again. A menu takes part in command keys
// and lookup by id after InsertMenu has put it in bar or hier. The popup, menu bar and contextual
// calls hand their menu to Choose, which takes the next choice off script, logs the showing in
// shown, and packs menu id and item number into one SInt32.
struct MenuState {
    // Membership here is what makes a MenuRef valid. bar and hier hold further pointers to the
    // same menus, so a menu must leave all three lists before it is deleted.
    std::vector<MenuRef> live;
    std::vector<MenuRef> bar;   // the menu bar, in order
    std::vector<MenuRef> hier;  // hierarchical and popup menus in the list
    // Choices are taken from the front in the order they were queued.
    std::deque<uitest::MenuChoice> script;
    std::vector<uitest::MenuShown> shown;
    // The id of the menu last highlighted, set by HiliteMenu or by a successful MenuSelect or
    // MenuKey.
    SInt16 hilited = 0;
};

// The function-local static is built on first use, so code that runs during static initialization
// elsewhere can already create menus.
MenuState& S()
{
    static MenuState s;
    return s;
}

using Item = OpaqueMenuRef::Item;

// Item numbers start at 1, so item 0 and numbers past the end give null, as does a handle that
// IsMenu rejects. The pointer aims into the items vector and holds only until items are inserted
// or erased.
Item* ItemAt(MenuRef m, MenuItemIndex i)
{
    if (!IsMenu(m) || i < 1 || i > m->items.size())
        return nullptr;
    return &m->items[i - 1];
}

// Builds a length byte followed by the text, cut to 255 bytes so that the length fits its byte. A
// result is therefore 1 to 256 bytes long, which the getters rely on when they copy it whole into
// a Str255.
std::vector<UInt8> Pascal(const UInt8* text, size_t n)
{
    n = std::min<size_t>(n, 255);
    std::vector<UInt8> p(n + 1);
    p[0] = UInt8(n);
    // With no text the pointer may be null, and memcpy must not be given a null source.
    if (n)
        std::memcpy(p.data() + 1, text, n);
    return p;
}

// Takes the text as it stands, metacharacters included, except that a leading '-' still makes a
// disabled separator. A null string gives an item with empty text.
Item Literal(ConstStr255Param s)
{
    Item item;
    item.text = Pascal(s ? s + 1 : nullptr, s ? s[0] : 0);
    item.separator = item.text.size() > 1 && item.text[1] == '-';
    if (item.separator)
        item.enabled = false;
    return item;
}

// One item of AppendMenu's text: ^icon !mark <style /key, ( disables, - alone is a line.
Item Parse(const UInt8* p, size_t n)
{
    Item item;
    std::vector<UInt8> text;
    for (size_t i = 0; i < n; ++i) {
        UInt8 ch = p[i];
        bool hasNext = i + 1 < n;
        switch (ch) {
        // For "^3" the character after the caret is used up and gives icon 3. Here and in the
        // cases below, a metacharacter at the very end has no argument and is dropped.
        case '^':
            if (hasNext) item.iconID = SInt16(p[++i] - '0');
            continue;
        case '!':
            if (hasNext) item.mark = p[++i];
            continue;
        case '/':
            if (hasNext) {
                item.cmdKey = p[++i];
                // hMenuCmd is not a real key but the marker for a submenu, so it is not kept as a
                // command key.
                if (item.cmdKey == hMenuCmd)
                    item.cmdKey = 0;
            }
            continue;
        case '<':
            if (hasNext) {
                // A letter outside these five is still consumed and does not reach the text.
                switch (p[++i]) {
                case 'B': item.style |= bold; break;
                case 'I': item.style |= italic; break;
                case 'U': item.style |= underline; break;
                case 'O': item.style |= outline; break;
                case 'S': item.style |= shadow; break;
                default: break;
                }
            }
            continue;
        case '(':
            item.enabled = false;
            continue;
        default:
            text.push_back(ch);
        }
    }
    item.text = Pascal(text.data(), text.size());
    // The test runs on the text left after metacharacters are removed, so "(-" counts as a line
    // just as "-" does.
    if (!text.empty() && text[0] == '-') {
        item.separator = true;
        item.enabled = false;
    }
    return item;
}

// Splits the text at ';' or return and parses each piece on its own. The split comes first, so a
// ';' can't serve as the argument of a metacharacter.
std::vector<Item> ParseAll(ConstStr255Param data)
{
    std::vector<Item> out;
    if (!data)
        return out;
    const UInt8* p = data + 1;
    size_t n = data[0], start = 0;
    // The loop runs one step past the last character so that the final piece is closed too; i == n
    // is tested first, which keeps p[n] from being read.
    for (size_t i = 0; i <= n; ++i) {
        if (i == n || p[i] == ';' || p[i] == '\r') {
            // An empty piece between separators becomes an item with empty text, but an empty
            // piece at the end does not: "A;" gives one item, "A;;B" gives three, and an empty
            // string gives none.
            if (i > start || i < n)
                out.push_back(Parse(p + start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// Places the items behind item number after: 0 puts them first, and a number past the end appends.
// The menu is not checked here, so callers must have passed it through IsMenu.
void Insert(MenuRef m, std::vector<Item> items, MenuItemIndex after)
{
    size_t at = std::min<size_t>(after, m->items.size());
    m->items.insert(m->items.begin() + long(at), items.begin(), items.end());
}

// The bar is searched before the hierarchical menus, so it wins when an id occurs in both. A menu
// that was created but not inserted is not found.
MenuRef FindInList(MenuID id)
{
    for (MenuRef m : S().bar)
        if (m->id == id)
            return m;
    for (MenuRef m : S().hier)
        if (m->id == id)
            return m;
    return nullptr;
}

// Item 0 and numbers out of range fail through ItemAt, which is how a dismissal or an unmatched
// text ends as no choice.
bool Choosable(MenuRef m, MenuItemIndex item)
{
    Item* it = ItemAt(m, item);
    return it && it->enabled && m->enabled && !it->separator;
}

// The next scripted choice, if it fits the menu shown (or one of its submenus).
SInt32 Choose(MenuRef m, Point where)
{
    // The showing is logged before the script is looked at, so a menu counts as shown even when
    // nothing is chosen; a null menu is logged with id 0.
    S().shown.push_back({m ? m->id : MenuID(0), where});
    if (S().script.empty())
        return 0;
    uitest::MenuChoice choice = S().script.front();
    // The choice is used up even if it turns out not to fit, so a mismatch does not carry over to
    // the next menu shown.
    S().script.pop_front();
    MenuRef target = m;
    // A menuID of 0 means whichever menu is shown. Another id is looked for among the direct
    // submenus of the shown menu, one level deep.
    if (choice.menuID != 0 && (!m || choice.menuID != m->id)) {
        target = nullptr;
        if (m) {
            for (const auto& item : m->items) {
                MenuRef sub = item.submenu ? item.submenu : FindInList(item.submenuID);
                if (sub && sub->id == choice.menuID)
                    target = sub;
            }
        }
    }
    if (!target)
        return 0;
    MenuItemIndex index = choice.item;
    // A text takes precedence over the item number, and the first item with exactly that text
    // wins. Without a match index stays 0, which Choosable refuses.
    if (!choice.text.empty()) {
        index = 0;
        for (size_t i = 0; i < target->items.size(); ++i) {
            const auto& t = target->items[i].text;
            // The first byte of t is its length, so the comparison starts one byte in.
            if (std::string(t.begin() + 1, t.end()) == choice.text) {
                index = MenuItemIndex(i + 1);
                break;
            }
        }
    }
    if (!Choosable(target, index))
        return 0;
    // Menu 129 and item 2 give (129 << 16) | 2 = 8454146. The id is that of the target, so a
    // choice in a submenu reports the submenu.
    return (SInt32(target->id) << 16) | index;
}

}  // namespace

// Only compares the pointer with the live list and does not follow it, so a handle whose menu has
// been disposed can still be asked about.
bool IsMenu(MenuRef m)
{
    if (!m)
        return false;
    auto& live = S().live;
    return std::find(live.begin(), live.end(), m) != live.end();
}

std::vector<MenuRef> MenuBarMenus() { return S().bar; }

void DisposeAllMenus()
{
    // Works on a copy because DisposeMenu erases from the live list, which would invalidate the
    // iteration.
    auto live = S().live;
    for (MenuRef m : live)
        DisposeMenu(m);
    S().hilited = 0;
}

}  // namespace ui

namespace uitest {

// The item number is checked when the choice is used, not here, so the menu may be built after the
// choice is queued.
void QueueMenuChoice(MenuID menuID, MenuItemIndex item)
{
    ui::S().script.push_back({menuID, item, {}});
}

void QueueMenuChoiceByText(MenuID menuID, const std::string& text)
{
    ui::S().script.push_back({menuID, 0, text});
}

void QueueMenuDismissal()
{
    // Item 0 with no text can't be chosen, so Choose uses up this entry and returns 0.
    ui::S().script.push_back({0, 0, {}});
}

std::vector<MenuShown> MenusShown() { return ui::S().shown; }

// Clears the queue and the log of showings; the menus, the menu list and the highlighted id stay
// as they are.
void ResetMenus()
{
    ui::S().script.clear();
    ui::S().shown.clear();
}

}  // namespace uitest

using namespace ui;

// The new menu is valid at once but is in neither part of the menu list until InsertMenu. It stays
// allocated until DisposeMenu deletes it, directly or through ReleaseMenu.
MenuRef NewMenu(MenuID menuID, ConstStr255Param title)
{
    auto* m = new OpaqueMenuRef;
    m->id = menuID;
    m->title = Pascal(title ? title + 1 : nullptr, title ? title[0] : 0);
    m->target = platform::events::NewEventTargetForObject(platform::events::TargetKind::menu, m);
    S().live.push_back(m);
    return m;
}

OSStatus CreateNewMenu(MenuID id, MenuAttributes, MenuRef* out)
{
    if (!out)
        return paramErr;
    *out = NewMenu(id, reinterpret_cast<const UInt8*>("\0"));
    return noErr;
}

// 'MENU': id, width, height, procID, filler, enable flags, title, then items (text, icon, key,
// mark, style) up to an empty text.
MenuRef GetMenu(SInt16 resourceID)
{
    Handle h = GetResource('MENU', resourceID);
    if (!h || !*h)
        return nullptr;
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    Size size = GetHandleSize(h);
    // The fixed part is 14 bytes, and byte 14 is the title's length. The first test guards the
    // read of p[14] in the second.
    if (size < 15 || size < 15 + Size(p[14])) {
        ReleaseResource(h);
        return nullptr;
    }
    MenuID id = MenuID((p[0] << 8) | p[1]);
    UInt32 flags = (UInt32(p[10]) << 24) | (UInt32(p[11]) << 16) | (UInt32(p[12]) << 8) | p[13];
    MenuRef m = NewMenu(id, p + 14);
    // The first item follows the title: with a 4-byte title it starts at 15 + 4 = 19.
    Size at = 15 + p[14];
    while (at < size && p[at] != 0) {
        UInt8 len = p[at];
        // An item needs its length byte, its text and four more bytes. For "Cut" that is 1 + 3 + 4
        // = 8, with the icon at at + 4 and the style at at + 7.
        if (at + 1 + len + 4 > size)
            break;  // a truncated item ends the list
        Item item;
        item.text = Pascal(p + at + 1, len);
        item.iconID = p[at + 1 + len];
        item.cmdKey = p[at + 2 + len];
        item.mark = p[at + 3 + len];
        item.style = p[at + 4 + len];
        // With hMenuCmd in the key byte, the mark byte holds the submenu's id. It is moved to
        // submenuID, and both key and mark are cleared so that neither acts as a real key or mark.
        if (item.cmdKey == hMenuCmd) {
            item.submenuID = item.mark;
            item.cmdKey = 0;
            item.mark = 0;
        }
        size_t index = m->items.size() + 1;
        // Bit 0 of the flags is the menu itself and bits 1 to 31 are items 1 to 31. Flags of
        // 0xFFFFFFFB have bit 2 clear, so item 2 starts disabled. Later items have no bit and
        // start enabled; testing the index first also avoids a shift by 32 or more.
        item.enabled = index > 31 || (flags & (1u << index));
        item.separator = len > 0 && p[at + 1] == '-';
        if (item.separator)
            item.enabled = false;
        m->items.push_back(item);
        at += 1 + len + 4;
    }
    m->enabled = flags & 1;
    // Texts and title were copied by Pascal, so the menu needs nothing from the resource after
    // this.
    ReleaseResource(h);
    return m;
}

// A handle that is not live is ignored, so a second call on the same menu does nothing.
void DisposeMenu(MenuRef m)
{
    if (!IsMenu(m))
        return;
    auto drop = [&](std::vector<MenuRef>& v) { v.erase(std::remove(v.begin(), v.end(), m), v.end()); };
    // The menu leaves the lists before it is deleted, so IsMenu and FindInList can't hand out the
    // freed pointer.
    drop(S().live);
    drop(S().bar);
    drop(S().hier);
    platform::events::DisposeEventTargetForObject(m->target);
    m->magic = 0;
    delete m;
}

OSStatus RetainMenu(MenuRef m)
{
    if (!IsMenu(m))
        return menuInvalidErr;
    ++m->retainCount;
    return noErr;
}

// Dropping the last reference disposes of the menu, including its place in the menu bar or among
// the hierarchical menus.
OSStatus ReleaseMenu(MenuRef m)
{
    if (!IsMenu(m))
        return menuInvalidErr;
    if (--m->retainCount == 0)
        DisposeMenu(m);
    return noErr;
}

ItemCount GetMenuRetainCount(MenuRef m) { return IsMenu(m) ? m->retainCount : 0; }
MenuID GetMenuID(MenuRef m) { return IsMenu(m) ? m->id : 0; }
void SetMenuID(MenuRef m, MenuID id)
{
    if (IsMenu(m))
        m->id = id;
}

StringPtr GetMenuTitle(MenuRef m, Str255 title)
{
    if (!title)
        return nullptr;
    // Set first so that a handle that is not a menu yields an empty title.
    title[0] = 0;
    if (IsMenu(m))
        std::memcpy(title, m->title.data(), m->title.size());
    return title;
}

OSStatus SetMenuTitle(MenuRef m, ConstStr255Param title)
{
    if (!IsMenu(m))
        return menuInvalidErr;
    m->title = Pascal(title ? title + 1 : nullptr, title ? title[0] : 0);
    return noErr;
}

Boolean IsValidMenu(MenuRef m) { return IsMenu(m); }

// One string may add several items, since ParseAll splits it.
void AppendMenu(MenuRef m, ConstStr255Param data)
{
    if (IsMenu(m))
        Insert(m, ParseAll(data), MenuItemIndex(m->items.size()));
}

// Several items in one string stay together in their written order: "A;B" after item 1 become
// items 2 and 3.
void InsertMenuItem(MenuRef m, ConstStr255Param itemString, MenuItemIndex afterItem)
{
    if (IsMenu(m))
        Insert(m, ParseAll(itemString), afterItem);
}

OSStatus AppendMenuItemText(MenuRef m, ConstStr255Param s)
{
    if (!IsMenu(m))
        return menuInvalidErr;
    m->items.push_back(Literal(s));
    return noErr;
}

OSStatus InsertMenuItemText(MenuRef m, ConstStr255Param s, MenuItemIndex after)
{
    if (!IsMenu(m))
        return menuInvalidErr;
    Insert(m, {Literal(s)}, after);
    return noErr;
}

// Later items move up, so their numbers drop by one.
void DeleteMenuItem(MenuRef m, MenuItemIndex item)
{
    if (ItemAt(m, item))
        m->items.erase(m->items.begin() + (item - 1));
}

OSStatus DeleteMenuItems(MenuRef m, MenuItemIndex first, ItemCount n)
{
    if (!IsMenu(m))
        return menuInvalidErr;
    if (first < 1 || first > m->items.size())
        return menuItemNotFoundErr;
    // The end is clipped to the menu: with 5 items, first 4 and n 10, last is 5 and items 4 and 5
    // go.
    size_t last = std::min<size_t>(m->items.size(), size_t(first - 1) + n);
    m->items.erase(m->items.begin() + (first - 1), m->items.begin() + long(last));
    return noErr;
}

UInt16 CountMenuItems(MenuRef m) { return IsMenu(m) ? UInt16(m->items.size()) : 0; }
SInt16 CountMItems(MenuRef m) { return SInt16(CountMenuItems(m)); }

void SetMenuItemText(MenuRef m, MenuItemIndex item, ConstStr255Param s)
{
    if (Item* it = ItemAt(m, item)) {
        it->text = Pascal(s ? s + 1 : nullptr, s ? s[0] : 0);
        // A text starting with '-' shows as a line until the attribute is cleared.
        if (it->text.size() > 1 && it->text[1] == '-')
            it->separator = true;
    }
}

void GetMenuItemText(MenuRef m, MenuItemIndex item, Str255 s)
{
    if (!s)
        return;
    s[0] = 0;
    if (Item* it = ItemAt(m, item))
        std::memcpy(s, it->text.data(), it->text.size());
}

void SetItemMark(MenuRef m, MenuItemIndex item, CharParameter mark)
{
    if (Item* it = ItemAt(m, item))
        it->mark = mark;
}

// An item that does not exist reads as 0, the same answer as an item without a mark.
void GetItemMark(MenuRef m, MenuItemIndex item, CharParameter* mark)
{
    if (!mark)
        return;
    Item* it = ItemAt(m, item);
    *mark = it ? it->mark : 0;
}

// Both ways overwrite the mark, so unchecking also removes a mark other than the check mark.
void CheckMenuItem(MenuRef m, MenuItemIndex item, Boolean checked) { SetItemMark(m, item, checked ? checkMark : noMark); }
void CheckItem(MenuRef m, MenuItemIndex item, Boolean checked) { CheckMenuItem(m, item, checked); }

// A key of 0 means none, as MenuKey skips such items.
void SetItemCmd(MenuRef m, MenuItemIndex item, CharParameter cmd)
{
    if (Item* it = ItemAt(m, item))
        it->cmdKey = cmd;
}

void GetItemCmd(MenuRef m, MenuItemIndex item, CharParameter* cmd)
{
    if (!cmd)
        return;
    Item* it = ItemAt(m, item);
    *cmd = it ? it->cmdKey : 0;
}

void SetItemStyle(MenuRef m, MenuItemIndex item, StyleParameter style)
{
    if (Item* it = ItemAt(m, item))
        it->style = Style(style);
}

void GetItemStyle(MenuRef m, MenuItemIndex item, Style* style)
{
    if (!style)
        return;
    Item* it = ItemAt(m, item);
    *style = it ? it->style : 0;
}

OSErr SetMenuItemRefCon(MenuRef m, MenuItemIndex item, URefCon refCon)
{
    Item* it = ItemAt(m, item);
    // ItemAt gives null both for a bad menu and for a bad item number, so IsMenu is asked again to
    // pick the right error.
    if (!it)
        return IsMenu(m) ? OSErr(menuItemNotFoundErr) : OSErr(menuInvalidErr);
    it->refCon = refCon;
    return noErr;
}

OSErr GetMenuItemRefCon(MenuRef m, MenuItemIndex item, URefCon* refCon)
{
    Item* it = ItemAt(m, item);
    if (!it)
        return IsMenu(m) ? OSErr(menuItemNotFoundErr) : OSErr(menuInvalidErr);
    // A null refCon is allowed, which turns the call into a test of whether the item exists.
    if (refCon)
        *refCon = it->refCon;
    return noErr;
}

OSStatus SetMenuItemCommandID(MenuRef m, MenuItemIndex item, MenuCommand command)
{
    Item* it = ItemAt(m, item);
    if (!it)
        return IsMenu(m) ? menuItemNotFoundErr : menuInvalidErr;
    it->command = command;
    return noErr;
}

OSStatus GetMenuItemCommandID(MenuRef m, MenuItemIndex item, MenuCommand* command)
{
    Item* it = ItemAt(m, item);
    if (!it)
        return IsMenu(m) ? menuItemNotFoundErr : menuInvalidErr;
    if (command)
        *command = it->command;
    return noErr;
}

// Counts matches across the menus searched. With one match in each of two bar menus, index 2 finds
// the one in the second menu.
OSStatus GetIndMenuItemWithCommandID(MenuRef m, MenuCommand command, UInt32 index, MenuRef* outMenu,
                                     MenuItemIndex* outIndex)
{
    std::vector<MenuRef> search;
    if (m)
        search.push_back(m);
    else
        search = S().bar;
    UInt32 seen = 0;
    for (MenuRef menu : search) {
        if (!IsMenu(menu))
            continue;
        for (size_t i = 0; i < menu->items.size(); ++i) {
            // seen goes up only when the command matches, because && evaluates its right side
            // last. An index of 0 is treated as 1.
            if (menu->items[i].command == command && ++seen == std::max<UInt32>(index, 1)) {
                if (outMenu)
                    *outMenu = menu;
                if (outIndex)
                    *outIndex = MenuItemIndex(i + 1);
                return noErr;
            }
        }
    }
    return menuItemNotFoundErr;
}

OSErr SetMenuItemHierarchicalID(MenuRef m, MenuItemIndex item, MenuID id)
{
    Item* it = ItemAt(m, item);
    if (!it)
        return menuItemNotFoundErr;
    it->submenuID = id;
    // The direct link is dropped so that the submenu is now found by its id in the menu list.
    it->submenu = nullptr;
    return noErr;
}

OSErr GetMenuItemHierarchicalID(MenuRef m, MenuItemIndex item, MenuID* id)
{
    Item* it = ItemAt(m, item);
    if (!it || !id)
        return menuItemNotFoundErr;
    *id = it->submenu ? it->submenu->id : it->submenuID;
    return noErr;
}

OSStatus SetMenuItemHierarchicalMenu(MenuRef m, MenuItemIndex item, MenuRef sub)
{
    Item* it = ItemAt(m, item);
    if (!it)
        return menuItemNotFoundErr;
    // A handle that is not a menu removes the link and sets the id to 0.
    it->submenu = IsMenu(sub) ? sub : nullptr;
    it->submenuID = it->submenu ? sub->id : 0;
    return noErr;
}

// A linked submenu that is no longer live is passed over in favour of a lookup by id in the menu
// list. If that finds nothing, the result is a null menu with noErr.
OSStatus GetMenuItemHierarchicalMenu(MenuRef m, MenuItemIndex item, MenuRef* out)
{
    Item* it = ItemAt(m, item);
    if (!it || !out)
        return menuItemNotFoundErr;
    *out = it->submenu && IsMenu(it->submenu) ? it->submenu : FindInList(it->submenuID);
    return noErr;
}

// Clearing comes after setting, so a bit given in both ends up cleared. The separator and disabled
// bits are independent here: clearing the separator does not enable the item.
OSStatus ChangeMenuItemAttributes(MenuRef m, MenuItemIndex item, MenuItemAttributes setThese,
                                  MenuItemAttributes clearThese)
{
    Item* it = ItemAt(m, item);
    if (!it)
        return IsMenu(m) ? menuItemNotFoundErr : menuInvalidErr;
    if (setThese & kMenuItemAttrSeparator)
        it->separator = true;
    if (clearThese & kMenuItemAttrSeparator) {
        it->separator = false;
    }
    if (setThese & kMenuItemAttrDisabled)
        it->enabled = false;
    if (clearThese & kMenuItemAttrDisabled)
        it->enabled = true;
    return noErr;
}

OSStatus GetMenuItemAttributes(MenuRef m, MenuItemIndex item, MenuItemAttributes* out)
{
    Item* it = ItemAt(m, item);
    if (!it || !out)
        return menuItemNotFoundErr;
    *out = (it->separator ? MenuItemAttributes(kMenuItemAttrSeparator) : 0u) | (it->enabled ? 0u : MenuItemAttributes(kMenuItemAttrDisabled));
    return noErr;
}

// Item 0 stands for the whole menu, whose flag is kept apart from those of its items.
void EnableMenuItem(MenuRef m, MenuItemIndex item)
{
    if (item == 0 && IsMenu(m))
        m->enabled = true;
    else if (Item* it = ItemAt(m, item))
        it->enabled = true;
}

void DisableMenuItem(MenuRef m, MenuItemIndex item)
{
    if (item == 0 && IsMenu(m))
        m->enabled = false;
    else if (Item* it = ItemAt(m, item))
        it->enabled = false;
}

Boolean IsMenuItemEnabled(MenuRef m, MenuItemIndex item)
{
    if (item == 0)
        return IsMenu(m) && m->enabled;
    Item* it = ItemAt(m, item);
    // An item counts as enabled only while its menu is too. ItemAt has already checked m, so it
    // can be followed here.
    return it && it->enabled && m->enabled;
}

void EnableItem(MenuRef m, MenuItemIndex item) { EnableMenuItem(m, item); }
void DisableItem(MenuRef m, MenuItemIndex item) { DisableMenuItem(m, item); }

// A menu already in either part of the list keeps its place; it must be deleted from the list
// before it can be moved.
void InsertMenu(MenuRef m, MenuID beforeID)
{
    if (!IsMenu(m))
        return;
    auto& s = S();
    if (std::find(s.bar.begin(), s.bar.end(), m) != s.bar.end() ||
        std::find(s.hier.begin(), s.hier.end(), m) != s.hier.end())
        return;  // already in the list
    if (beforeID == kInsertHierarchicalMenu) {
        s.hier.push_back(m);
        m->hierarchical = true;
        return;
    }
    // With no menu of that id in the bar, find_if returns the end and the new menu is appended.
    // With 128 and 129 in the bar, a beforeID of 129 puts it between them.
    auto it = std::find_if(s.bar.begin(), s.bar.end(), [&](MenuRef x) { return x->id == beforeID; });
    s.bar.insert(it, m);
}

// Takes every menu with this id out of the list but does not dispose of it; the handle stays valid
// and can be inserted again.
void DeleteMenu(MenuID id)
{
    auto& s = S();
    auto drop = [&](std::vector<MenuRef>& v) {
        v.erase(std::remove_if(v.begin(), v.end(), [&](MenuRef m) { return m->id == id; }), v.end());
    };
    drop(s.bar);
    drop(s.hier);
}

void ClearMenuBar()
{
    S().bar.clear();
    S().hier.clear();
}

MenuRef GetMenuHandle(MenuID id) { return FindInList(id); }
MenuRef GetMenuRef(MenuID id) { return FindInList(id); }
void DrawMenuBar() {}
void InvalMenuBar() {}
void FlashMenuBar(MenuID) {}
void HiliteMenu(SInt16 menuID) { S().hilited = menuID; }

SInt32 PopUpMenuSelect(MenuRef m, SInt16 top, SInt16 left, MenuItemIndex popUpItem)
{
    if (!IsMenu(m))
        return 0;
    // A person at a desktop chooses from the menu itself; scripts and headless runs as scripted.
    if (S().script.empty() && platform::events::LiveInput()) {
        // Logged here because the live path does not go through Choose, which logs the scripted
        // one.
        S().shown.push_back({m->id, Point{top, left}});
        return TrackPopUpMenu(m, Point{top, left}, popUpItem);
    }
    return Choose(m, Point{top, left});
}

SInt32 MenuSelect(Point startPt)
{
    SInt32 chosen = 0;
    if (!S().script.empty()) {
        // The choice is only peeked at to find its menu; Choose is what removes it. Hierarchical
        // menus are found as well, so a choice may name one directly.
        MenuRef m = FindInList(S().script.front().menuID);
        if (m)
            chosen = Choose(m, startPt);
        else
            Choose(nullptr, startPt);
    }
    if (chosen)
        S().hilited = SInt16(chosen >> 16);
    return chosen;
}

SInt32 MenuEvent(const EventRecord* e)
{
    if (!e)
        return 0;
    if (e->what == keyDown || e->what == autoKey) {
        // Only keys pressed with Command are looked up; the mask strips the key code and leaves
        // the character.
        if (e->modifiers & cmdKey)
            return MenuKey(CharParameter(e->message & charCodeMask));
        return 0;
    }
    if (e->what == mouseDown)
        return MenuSelect(e->where);
    return 0;
}

// Searches the bar in order and takes the first usable match. A disabled item with the same key
// does not block a later enabled one, and hierarchical menus are not searched.
SInt32 MenuKey(CharParameter ch)
{
    // Folds ASCII letters only, so 'S' (83) becomes 115 and matches 's'; other characters must
    // match exactly.
    auto lower = [](int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    for (MenuRef m : S().bar) {
        if (!m->enabled)
            continue;
        for (size_t i = 0; i < m->items.size(); ++i) {
            const auto& item = m->items[i];
            if (item.cmdKey && lower(item.cmdKey) == lower(ch & 0xFF) && item.enabled && !item.separator) {
                S().hilited = m->id;
                return (SInt32(m->id) << 16) | SInt32(i + 1);
            }
        }
    }
    return 0;
}

OSStatus InitContextualMenus() { return noErr; }

Boolean IsShowContextualMenuClick(const EventRecord* e)
{
    return e && e->what == mouseDown && (e->modifiers & controlKey);
}

// On an invalid menu the outputs are left untouched. Without a choice they are set to nothing
// selected, menu 0 and item 0, and the result is userCanceledErr.
OSStatus ContextualMenuSelect(MenuRef m, Point where, Boolean, UInt32, ConstStr255Param, const void*,
                              UInt32* outType, MenuID* outMenuID, MenuItemIndex* outItem)
{
    if (!IsMenu(m))
        return menuInvalidErr;
    SInt32 chosen = Choose(m, where);
    if (outType)
        *outType = chosen ? kCMMenuItemSelected : kCMNothingSelected;
    // Undoes the packing of Choose: 8454146 gives menu 129 here and item 2 below.
    if (outMenuID)
        *outMenuID = MenuID(chosen >> 16);
    if (outItem)
        *outItem = MenuItemIndex(chosen & 0xFFFF);
    return chosen ? OSStatus(noErr) : OSStatus(userCanceledErr);
}
