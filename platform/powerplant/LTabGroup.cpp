/*
 * Moves the keyboard target among a commander's sub-commanders. A Tab key goes from HandleKeyPress
 * to RotateTarget, while BeTarget hands the target on when the group itself receives it. In both,
 * a sub-commander must answer msg_TabSelect with true before SwitchTarget is called for it.
 */
#include "platform/powerplant/LTabGroup.h"

#include "platform/powerplant/PP_KeyCodes.h"

LTabGroup::LTabGroup(LCommander* inSuper) : LCommander(inSuper) {}

LTabGroup::LTabGroup(LStream*) : LCommander(LCommander::GetDefaultCommander()) {}

Boolean LTabGroup::HandleKeyPress(const EventRecord& inKeyEvent)
{
    const UInt8 ch = UInt8(inKeyEvent.message & charCodeMask);
    // Shift only chooses the direction; Tab with command, option or control goes to LCommander
    // like every other key.
    if (ch == char_Tab && !(inKeyEvent.modifiers & (cmdKey | optionKey | controlKey))) {
        RotateTarget((inKeyEvent.modifiers & shiftKey) != 0);
        return true;
    }
    return LCommander::HandleKeyPress(inKeyEvent);
}

void LTabGroup::RotateTarget(Boolean inBackward)
{
    const TArray<LCommander*>& subs = GetSubCommanders();
    const SInt32 count = SInt32(subs.GetCount());
    if (count == 0)
        return;
    // Where the target is now: the sub-commander on the way down to it.
    SInt32 start = 0;
    // The sub-commander array counts from 1, which leaves 0 free to mean that none is on duty.
    for (SInt32 i = 1; i <= count; ++i)
        if (subs[i]->IsOnDuty()) {
            start = i;
            break;
        }
    if (start == 0)
        start = inBackward ? 1 : count;  // from outside: the first (or last) one is next
    const SInt32 step = inBackward ? -1 : 1;
    SInt32 index = start;
    // One full round, ending at the starting place. With 3 subs and start 3, a forward Tab asks 1,
    // 2, then 3 again.
    for (SInt32 tries = 0; tries < count; ++tries) {
        index += step;
        if (index > count)
            index = 1;
        if (index < 1)
            index = count;
        LCommander* sub = subs[index];
        if (sub->ProcessCommand(msg_TabSelect)) {
            if (sub != GetTarget())
                SwitchTarget(sub);
            return;
        }
    }
}

void LTabGroup::BeTarget()
{
    LCommander* latent = GetLatentSub();
    if (latent && latent->ProcessCommand(msg_TabSelect)) {
        SwitchTarget(latent);
        return;
    }
    const TArray<LCommander*>& subs = GetSubCommanders();
    for (ArrayIndexT i = 1; i <= ArrayIndexT(subs.GetCount()); ++i)
        if (subs[i]->ProcessCommand(msg_TabSelect)) {
            SwitchTarget(subs[i]);
            return;
        }
}
