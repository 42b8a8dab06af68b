// Standard and resource alerts: recorded and answered at once.

#include "platform/alerts/AlertTemplates.h"
#include "platform/alerts/AlertPresenter.h"
#include "platform/alerts/AlertsTestAPI.h"

#include "platform/core/MacMemory.h"

#include <atomic>
#include <algorithm>
#include <deque>
#include <mutex>

#if VELMORA_ALERTS_HAVE_RESOURCES
#include "platform/resources/MacResources.h"
#endif

namespace {

using alerts_test::ShownAlert;
using platform::alerts::AlertTemplate;
using platform::alerts::DialogItem;

// State shared by all alert calls, read and written under g_lock. The presenter is kept apart in
// its own atomic.
struct AlertState {
    std::deque<DialogItemIndex> answers;
    std::vector<ShownAlert> shown;
    std::string params[4];
    SInt16 lastAlertID = 0;
    bool anyAlert = false;
    int stage = 0;  // 0..3
    alerts_test::ResourceSource source = nullptr;
};

std::mutex g_lock;
// Call with g_lock held; the returned reference is only protected while the lock lasts. The object
// is never deleted, so it stays usable during static destruction.
AlertState& State()
{
    static auto* state = new AlertState;
    return *state;
}

// The first byte is the length and the characters follow it; null gives an empty string.
std::string FromPascal(ConstStringPtr p) { return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : ""; }

// The kAlertDefault...Text pointers stand for the standard word of the button.
std::string ButtonText(ConstStringPtr p, const char* standard)
{
    // The three kAlertDefault...Text constants share one pointer value, so this comparison matches
    // each of them. It must come before FromPascal, which would read through that invalid address.
    return p == kAlertDefaultOKText ? std::string(standard) : FromPascal(p);
}

std::atomic<platform::alerts::AlertPresenter> g_presenter{nullptr};

// What a person sees of the alert: its texts and the items that answer, as buttons. A resource
// alert's static texts are its message.
platform::alerts::AlertPresentation PresentationOf(const ShownAlert& alert, const std::vector<bool>& answerable,
                                                   const std::vector<bool>& isButton)
{
    // The two flag vectors run parallel to alert.items, and index i is item i + 1. A resource item
    // that is no push button adds its text to the message, so the texts "Disk" and "full" become
    // two lines joined by a carriage return. Absent buttons of a standard alert are left out
    // because they are not answerable.
    platform::alerts::AlertPresentation p;
    p.type = alert.alertType;
    p.message = alert.message;
    p.explanation = alert.explanation;
    for (size_t i = 0; i < alert.items.size() && i < answerable.size(); ++i) {
        if (answerable[i] && isButton[i])
            p.buttons.push_back({DialogItemIndex(i + 1), alert.items[i]});
        else if (alert.kind == ShownAlert::Kind::resource && !isButton[i] && !alert.items[i].empty())
            p.message += (p.message.empty() ? "" : "\r") + alert.items[i];
    }
    p.defaultItem = alert.defaultItem;
    p.cancelItem = alert.cancelItem;
    return p;
}

// The scripted answer when it names one of the alert's buttons; else a person's choice where a
// display shows the alert; otherwise the default item.
void Answer(ShownAlert& alert, const std::vector<bool>& answerable, const std::vector<bool>& isButton)
{
    bool ask = false;
    {
        std::lock_guard lock(g_lock);
        // Set first, so a rejected script or an unusable choice still leaves an answer.
        alert.answer = alert.defaultItem;
        if (!State().answers.empty()) {
            const DialogItemIndex wanted = State().answers.front();
            // The scripted answer is used up even when it is rejected. With 3 queued for an alert
            // of two items, the default answers, no person is asked, and the next alert takes the
            // next entry.
            State().answers.pop_front();
            if (wanted >= 1 && size_t(wanted) <= answerable.size() && answerable[size_t(wanted) - 1]) {
                alert.answer = wanted;
                alert.scripted = true;
            } else {
                alert.rejectedScript = true;
            }
        } else {
            ask = g_presenter.load() != nullptr;
        }
    }
    // The alert's loop runs with the lock released: what it calls may raise another alert.
    if (ask) {
        const DialogItemIndex chosen = g_presenter.load()(PresentationOf(alert, answerable, isButton));
        // The presenter's choice passes the same check as a script; zero, an out-of-range number
        // or a disabled item keeps the default.
        if (chosen >= 1 && size_t(chosen) <= answerable.size() && answerable[size_t(chosen) - 1])
            alert.answer = chosen;
    }
    // The record is added after the answer, so an alert raised while this one was open appears
    // before it in Shown().
    std::lock_guard lock(g_lock);
    State().shown.push_back(alert);
}

void Record(const ShownAlert& alert)
{
    std::lock_guard lock(g_lock);
    State().shown.push_back(alert);
}

Handle LoadResource(ResType type, SInt16 id)
{
    // The pointer is copied under the lock and called after its release, because g_lock is not
    // recursive and the source may call back into this API. An installed source replaces the
    // Resource Manager entirely: a null from it is not looked up again.
    alerts_test::ResourceSource source;
    {
        std::lock_guard lock(g_lock);
        source = State().source;
    }
    if (source)
        return source(type, id);
#if VELMORA_ALERTS_HAVE_RESOURCES
    return GetResource(type, id);
#else
    return nullptr;
#endif
}

bool ReadHandle(Handle h, std::vector<UInt8>& out)
{
    if (!h || !IsValidHandle(h) || !*h)
        return false;
    const Size size = GetHandleSize(h);
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    // Copies the bytes, so parsing does not depend on the handle's block staying in place.
    out.assign(p, p + size);
    return true;
}

// Works in one pass, so inserted text is not searched again: "Delete ^0?" with "a^1" as the first
// text gives "Delete a^1?". A caret without a digit from 0 to 3 stays as it is. The result is cut
// to 255 bytes, the longest a Pascal string can hold.
std::string Substitute(const std::string& text, const std::string (&params)[4])
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            out += params[text[i + 1] - '0'];
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out.size() > 255 ? out.substr(0, 255) : out;
}

// Advances the stage before loading anything, so an alert that is missing or not drawn still
// counts as a repeat. Parameter texts and stage are copied under the lock and used after its
// release, since loading and answering take the lock themselves.
DialogItemIndex ResourceAlert(SInt16 alertID, AlertType type)
{
    ShownAlert alert;
    alert.kind = ShownAlert::Kind::resource;
    alert.alertType = type;
    alert.alertID = alertID;
    std::string params[4];
    int stage;
    {
        std::lock_guard lock(g_lock);
        AlertState& s = State();
        for (int i = 0; i < 4; ++i)
            params[i] = s.params[i];
        // Repeating the last alert moves it to the next stage (at most the fourth).
        if (s.anyAlert && s.lastAlertID == alertID)
            s.stage = std::min(s.stage + 1, 3);
        else
            s.stage = 0;
        // Without this flag, a first alert with ID 0 would match the initial lastAlertID and start
        // at the second stage. Running 128, 128, 129, 128 gives stages 0, 1, 0, 0.
        s.anyAlert = true;
        s.lastAlertID = alertID;
        stage = s.stage;
    }
    alert.paramTexts.assign(params, params + 4);

    std::vector<UInt8> bytes;
    AlertTemplate alrt;
    std::vector<DialogItem> items;
    if (!ReadHandle(LoadResource('ALRT', alertID), bytes) ||
        !platform::alerts::ParseAlertTemplate(bytes.data(), bytes.size(), alrt) ||
        !ReadHandle(LoadResource('DITL', alrt.itemsID), bytes) ||
        !platform::alerts::ParseItemList(bytes.data(), bytes.size(), items)) {
        // Recorded directly rather than through Answer, so a failed load uses up no scripted
        // answer.
        alert.resourceMissing = true;
        alert.answer = -1;
        Record(alert);
        return -1;
    }
    // Returns before recording, so Shown() does not list it and queued answers remain. With stages
    // 0x5551, the first call has nibble 1 and stops here; a repeat has nibble 5 and is drawn.
    if (!alrt.Drawn(stage))
        return -1;  // this stage only beeps

    std::vector<bool> answerable;
    for (const DialogItem& item : items) {
        // Items without text still push an empty string, keeping each index equal to the item
        // number minus one.
        alert.items.push_back(platform::alerts::HasText(item.type) ? Substitute(item.text, params) : "");
        answerable.push_back(item.enabled && item.type != kStaticTextDialogItem && item.type != kEditTextDialogItem);
    }
    // The default becomes 0 when the list is too short. With one push button and the second-item
    // bit set, the default is 0 and item 1 becomes the cancel item.
    const DialogItemIndex first = alrt.SecondItemIsDefault(stage) ? 2 : 1;
    alert.defaultItem = size_t(first) <= items.size() ? first : 0;
    const DialogItemIndex other = first == 1 ? 2 : 1;
    if (size_t(other) <= items.size() && items[size_t(other) - 1].type == kButtonDialogItem)
        alert.cancelItem = other;
    std::vector<bool> isButton;
    // Narrower than answerable: a script may name an enabled check box or icon, but only push
    // buttons are offered as buttons.
    for (const DialogItem& item : items)
        isButton.push_back(item.type == kButtonDialogItem);
    Answer(alert, answerable, isButton);
    return alert.answer;
}

// Answers fixed item numbers without looking at the dialog. Other events and keys return false and
// leave itemHit unchanged.
Boolean StandardFilter(DialogRef, EventRecord* event, DialogItemIndex* itemHit)
{
    if (!event || !itemHit || (event->what != keyDown && event->what != autoKey))
        return false;
    const UInt8 c = UInt8(event->message & charCodeMask);
    if (c == kReturnCharCode || c == kEnterCharCode) {
        *itemHit = kStdOkItemIndex;
        return true;
    }
    if (c == kEscapeCharCode || (c == '.' && (event->modifiers & cmdKey))) {
        *itemHit = kStdCancelItemIndex;
        return true;
    }
    return false;
}

}  // namespace

void platform::alerts::SetAlertPresenter(AlertPresenter presenter)
{
    g_presenter = presenter;
}

OSErr GetStdFilterProc(ModalFilterUPP* theProc)
{
    if (!theProc)
        return paramErr;
    *theProc = StandardFilter;
    return noErr;
}

OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec* inAlertParam, SInt16* outItemHit)
{
    // Rejected before anything is recorded, answered or written to outItemHit.
    if (inAlertType < kAlertStopAlert || inAlertType > kAlertPlainAlert)
        return paramErr;
    ShownAlert alert;
    alert.kind = ShownAlert::Kind::standard;
    alert.alertType = inAlertType;
    alert.message = FromPascal(inError);
    alert.explanation = FromPascal(inExplanation);
    {
        std::lock_guard lock(g_lock);
        // Kept for the record only; a standard alert's own texts are not substituted.
        alert.paramTexts.assign(State().params, State().params + 4);
    }
    alert.items.assign(4, "");
    const AlertStdAlertParamRec defaults{false, false, nullptr, kAlertDefaultOKText, nullptr, nullptr,
                                         kAlertStdAlertOKButton, 0, kWindowDefaultPosition};
    const AlertStdAlertParamRec& p = inAlertParam ? *inAlertParam : defaults;
    alert.items[0] = ButtonText(p.defaultText ? p.defaultText : kAlertDefaultOKText, "OK");
    if (p.cancelText)
        alert.items[1] = ButtonText(p.cancelText, "Cancel");
    if (p.otherText)
        alert.items[2] = ButtonText(p.otherText, "Don't Save");
    if (p.helpButton)
        alert.items[3] = std::string(1, '?');
    // Item 1 always exists, which makes it a sound fallback. A defaultButton of 3 without
    // otherText becomes 1, while a cancelButton naming an absent item becomes 0.
    const std::vector<bool> present{true, p.cancelText != nullptr, p.otherText != nullptr, p.helpButton != 0};
    auto exists = [&](SInt16 item) { return item >= 1 && item <= 4 && present[size_t(item) - 1]; };
    alert.defaultItem = exists(p.defaultButton) ? p.defaultButton : SInt16(kAlertStdAlertOKButton);
    alert.cancelItem = exists(p.cancelButton) ? p.cancelButton : 0;
    Answer(alert, present, std::vector<bool>(4, true));
    if (outItemHit)
        *outItemHit = alert.answer;
    return noErr;
}

DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP) { return ResourceAlert(alertID, kAlertPlainAlert); }
DialogItemIndex StopAlert(SInt16 alertID, ModalFilterUPP) { return ResourceAlert(alertID, kAlertStopAlert); }
DialogItemIndex NoteAlert(SInt16 alertID, ModalFilterUPP) { return ResourceAlert(alertID, kAlertNoteAlert); }
DialogItemIndex CautionAlert(SInt16 alertID, ModalFilterUPP) { return ResourceAlert(alertID, kAlertCautionAlert); }

void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2, ConstStr255Param param3)
{
    std::lock_guard lock(g_lock);
    ConstStr255Param given[4] = {param0, param1, param2, param3};
    for (int i = 0; i < 4; ++i)
        if (given[i])  // a null parameter keeps the text it had
            State().params[i] = FromPascal(given[i]);
}

SInt16 GetAlertStage()
{
    std::lock_guard lock(g_lock);
    return SInt16(State().stage);
}

void ResetAlertStage()
{
    std::lock_guard lock(g_lock);
    State().stage = 0;
    // Clearing this makes the next alert start at the first stage even when it repeats the last
    // ID.
    State().anyAlert = false;
}

namespace alerts_test {

// The item is not checked here, only when an alert takes it.
void QueueAnswer(DialogItemIndex item)
{
    std::lock_guard lock(g_lock);
    State().answers.push_back(item);
}

// Returns a copy, so later alerts do not change it.
std::vector<ShownAlert> Shown()
{
    std::lock_guard lock(g_lock);
    return State().shown;
}

void Reset()
{
    std::lock_guard lock(g_lock);
    AlertState& s = State();
    // The resource source survives a reset, as does the presenter, which lives outside this state.
    const ResourceSource source = s.source;
    s = AlertState{};
    s.source = source;
}

void SetResourceSource(ResourceSource source)
{
    std::lock_guard lock(g_lock);
    State().source = source;
}

}  // namespace alerts_test
