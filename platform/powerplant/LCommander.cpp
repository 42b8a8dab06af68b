/*
 * Routes commands, status queries, keys and posted actions up a chain of commanders and tracks
 * which one is the target. At each level a Process method, or PostAction, offers the item to the
 * attachments first; the base handler then calls the same entry point on the super commander, so
 * attachments higher up get their turn too. Duty states, latent subs and the shared target must
 * agree, so target changes go through ForceTargetSwitch, which updates them together.
 */
#include "platform/powerplant/LCommander.h"

#include "platform/powerplant/LAction.h"
#include "platform/powerplant/TArrayIterator.h"

#include <vector>

LCommander* LCommander::sTarget = nullptr;
LCommander* LCommander::sTopCommander = nullptr;
LCommander* LCommander::sDefaultCommander = nullptr;
Boolean LCommander::sUpdateCommandStatus = false;

LCommander::LCommander() = default;

LCommander::LCommander(LCommander* inSuper)
{
    LCommander::SetSuperCommander(inSuper);
}

// Subs go first, last added first. The loop ends because each sub's destructor calls
// RemoveSubCommander here; a sub that stayed in the list would be deleted twice.
LCommander::~LCommander()
{
    // Each sub leaves this list as it goes.
    while (m_subCommanders.GetCount() > 0)
        delete m_subCommanders[ArrayIndexT(m_subCommanders.GetCount())];

    // The target moves up while the super link still stands. Overrides in subclasses of this
    // object no longer run at this point, since their part is already destroyed.
    if (m_onDuty == triState_On)
        ForceTargetSwitch(m_superCommander);
    if (sTarget == this)
        sTarget = nullptr;
    // This also clears the super's latent sub if it is this commander, so RestoreTarget cannot
    // follow a dead pointer.
    if (m_superCommander)
        m_superCommander->RemoveSubCommander(this);
    if (sTopCommander == this)
        sTopCommander = nullptr;
    if (sDefaultCommander == this)
        sDefaultCommander = nullptr;
}

void LCommander::SetSuperCommander(LCommander* inSuper)
{
    if (inSuper == m_superCommander)
        return;
    // Walking up from the new super must not meet this commander, or the upward loops here would
    // never end. A null super skips the walk and leaves the commander at the top.
    for (LCommander* above = inSuper; above; above = above->m_superCommander)
        if (above == this)
            return;  // a commander cannot sit below itself
    if (m_superCommander)
        m_superCommander->RemoveSubCommander(this);
    m_superCommander = inSuper;
    if (inSuper)
        inSuper->AddSubCommander(this);
}

Boolean LCommander::AllowSubRemoval(LCommander*)
{
    return true;
}

Boolean LCommander::AttemptQuit(SInt32 inSaveOption)
{
    // This commander's own AttemptQuitSelf runs only after every sub has agreed.
    TArrayIterator<LCommander*> iterator(m_subCommanders, LArrayIterator::from_End);
    LCommander* sub = nullptr;
    while (iterator.Previous(sub))
        if (!sub->AttemptQuit(inSaveOption))
            return false;
    return AttemptQuitSelf(inSaveOption);
}

void LCommander::RestoreTarget()
{
    // With no latent sub, the commander itself is the new target. The answer of SwitchTarget is
    // dropped, so a refusal leaves the old target in place.
    LCommander* newTarget = this;
    while (LCommander* latent = newTarget->GetLatentSub())
        newTarget = latent;
    SwitchTarget(newTarget);
}

void LCommander::SetLatentSub(LCommander* inSub)
{
    m_latentSub = inSub;
}

Boolean LCommander::ProcessCommand(CommandT inCommand, void* ioParam)
{
    // False from the attachments means one of them dealt with the command, which counts as
    // handled.
    if (!ExecuteAttachments(inCommand, ioParam))
        return true;
    return ObeyCommand(inCommand, ioParam);
}

Boolean LCommander::ObeyCommand(CommandT inCommand, void* ioParam)
{
    if (inCommand == msg_TabSelect)
        return true;
    return m_superCommander ? m_superCommander->ProcessCommand(inCommand, ioParam) : false;
}

void LCommander::ProcessCommandStatus(CommandT inCommand, Boolean& outEnabled,
                                      Boolean& outUsesMark, UInt16& outMark, Str255 outName)
{
    // The record points at the caller's own variables, so an attachment can fill in the answer
    // directly and return false to keep FindCommandStatus from running.
    SCommandStatus status = {inCommand, &outEnabled, &outUsesMark, &outMark, outName};
    if (ExecuteAttachments(msg_CommandStatus, &status))
        FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
}

void LCommander::FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                   UInt16& outMark, Str255 outName)
{
    if (m_superCommander) {
        m_superCommander->ProcessCommandStatus(inCommand, outEnabled, outUsesMark, outMark,
                                               outName);
    } else {
        // The mark and the name are left as the caller set them.
        outEnabled = false;
        outUsesMark = false;
    }
}

Boolean LCommander::ProcessKeyPress(const EventRecord& inKeyEvent)
{
    if (!ExecuteAttachments(msg_KeyPress, const_cast<EventRecord*>(&inKeyEvent)))
        return true;
    return HandleKeyPress(inKeyEvent);
}

Boolean LCommander::HandleKeyPress(const EventRecord& inKeyEvent)
{
    return m_superCommander ? m_superCommander->ProcessKeyPress(inKeyEvent) : false;
}

void LCommander::PostAction(LAction* inAction)
{
    // Ownership travels with the action: whoever stops it here keeps it, otherwise it passes to
    // the super commander or is deleted at the top. The caller must not use the action afterwards.
    if (!ExecuteAttachments(msg_PostAction, inAction))
        return;  // an attachment (an undoer) kept it
    if (m_superCommander) {
        m_superCommander->PostAction(inAction);
    } else if (inAction) {
        inAction->Finalize();
        delete inAction;
    }
}

void LCommander::AddSubCommander(LCommander* inSub)
{
    if (!m_subCommanders.ContainsItem(inSub))
        m_subCommanders.AddItem(inSub);
}

void LCommander::RemoveSubCommander(LCommander* inSub)
{
    m_subCommanders.Remove(inSub);
    if (m_latentSub == inSub)
        m_latentSub = nullptr;
}

Boolean LCommander::AttemptQuitSelf(SInt32)
{
    return true;
}

Boolean LCommander::AllowBeTarget(LCommander*)
{
    return true;
}

Boolean LCommander::AllowDontBeTarget(LCommander*)
{
    return true;
}

void LCommander::BeTarget() {}
void LCommander::DontBeTarget() {}
void LCommander::PutOnDuty(LCommander*) {}
void LCommander::TakeOffDuty() {}
void LCommander::SubTargetChanged() {}

Boolean LCommander::SwitchTarget(LCommander* inNewTarget)
{
    // Choosing the current target again succeeds without asking anyone. Otherwise the old target
    // is asked first, and if it refuses the new one is never asked.
    if (inNewTarget == sTarget)
        return true;
    if (sTarget && !sTarget->AllowDontBeTarget(inNewTarget))
        return false;
    if (inNewTarget && !inNewTarget->AllowBeTarget(sTarget))
        return false;
    ForceTargetSwitch(inNewTarget);
    return true;
}

// The old chain goes off duty up to the first commander the two chains share; the new chain
// comes on duty from there down, each commander becoming its super commander's latent sub.
void LCommander::ForceTargetSwitch(LCommander* inNewTarget)
{
    LCommander* oldTarget = sTarget;
    if (inNewTarget == oldTarget)
        return;

    // For example, with B and C under A and B the target, switching to C finds A as common: B goes
    // latent, C comes on duty and A stays on throughout. If nothing is shared, or the new target
    // is null, common is null and the whole old chain goes off.
    LCommander* common = inNewTarget;
    while (common && common->m_onDuty != triState_On)
        common = common->m_superCommander;

    if (oldTarget)
        oldTarget->DontBeTarget();
    for (LCommander* cmdr = oldTarget; cmdr && cmdr != common; cmdr = cmdr->m_superCommander) {
        // The state changes before the call, so TakeOffDuty already sees the commander off duty.
        // GetTarget still gives the old target until this loop is done.
        cmdr->m_onDuty = triState_Latent;
        cmdr->TakeOffDuty();
    }

    sTarget = inNewTarget;

    // The chain is gathered from the bottom up and walked in reverse, so a super commander is on
    // duty before its sub. It is empty when the new target was already on duty above the old one;
    // the latent subs then stay as they were.
    std::vector<LCommander*> chain;
    for (LCommander* cmdr = inNewTarget; cmdr && cmdr != common; cmdr = cmdr->m_superCommander)
        chain.push_back(cmdr);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        LCommander* cmdr = *it;
        cmdr->m_onDuty = triState_On;
        if (cmdr->m_superCommander)
            cmdr->m_superCommander->SetLatentSub(cmdr);
        cmdr->PutOnDuty(inNewTarget);
    }
    if (inNewTarget) {
        inNewTarget->BeTarget();
        // Every commander above the target is told, including the shared ones whose duty did not
        // change.
        for (LCommander* cmdr = inNewTarget->m_superCommander; cmdr; cmdr = cmdr->m_superCommander)
            cmdr->SubTargetChanged();
    }
}

Boolean LCommander::IsSyntheticCommand(CommandT inCommand, ResIDT& outMenuID, SInt16& outMenuItem)
{
    if (inCommand >= 0) {
        outMenuID = 0;
        outMenuItem = 0;
        return false;
    }
    // Widening before the negation keeps the lowest 32-bit number from overflowing. Menu 128, item
    // 3 is -8388611: the value 8388611 gives 128 in the high half and 3 in the low half.
    const UInt32 value = UInt32(-SInt64(inCommand));
    outMenuID = ResIDT(value >> 16);
    outMenuItem = SInt16(value & 0xFFFF);
    // Small negative numbers are not synthetic: -5 gives menu 0 and item 5, and the answer is
    // false although the item was set.
    return outMenuID != 0;
}
