// The commander chain: commands and keys go to the target and travel up through its super
// commanders until one handles them. The target and every commander above it are on duty; a
// commander that was in the chain remembers its sub-commander on the way to the old target as
// its latent sub, so RestoreTarget can go back there. Sub-commanders are deleted with their
// super commander.
//
// The virtual functions are declared in the class library's order; subclasses rely on it.
#pragma once

#include "platform/events/MacEvents.h"
#include "platform/powerplant/LAttachable.h"
#include "platform/powerplant/TArray.h"

class LAction;

struct SCommandStatus {
    CommandT command;
    Boolean* enabled;
    Boolean* usesMark;
    UInt16* mark;
    StringPtr name;
};

class LCommander : public virtual LAttachable {
public:
    LCommander();
    explicit LCommander(LCommander* inSuper);
    LCommander(const LCommander&) = delete;
    LCommander& operator=(const LCommander&) = delete;
    ~LCommander() override;

    virtual void SetSuperCommander(LCommander* inSuper);
    virtual Boolean AllowSubRemoval(LCommander* inSub);
    // Sub-commanders are asked first (last added first); the first that refuses ends it.
    virtual Boolean AttemptQuit(SInt32 inSaveOption);
    // Makes the end of the latent chain below this commander the target.
    virtual void RestoreTarget();
    virtual LCommander* GetLatentSub() const { return m_latentSub; }
    virtual void SetLatentSub(LCommander* inSub);
    // Offers the command to the attachments (the command number is the message), then obeys
    // it. Answers whether it was handled (true when an attachment took it).
    virtual Boolean ProcessCommand(CommandT inCommand, void* ioParam = nullptr);
    // The base answers true to msg_TabSelect and passes every other command to the super
    // commander (false at the top).
    virtual Boolean ObeyCommand(CommandT inCommand, void* ioParam = nullptr);
    virtual void ProcessCommandStatus(CommandT inCommand, Boolean& outEnabled,
                                      Boolean& outUsesMark, UInt16& outMark, Str255 outName);
    // The base asks the super commander; at the top a command is disabled.
    virtual void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                   UInt16& outMark, Str255 outName);
    // Offers the key to the attachments (msg_KeyPress), then handles it.
    virtual Boolean ProcessKeyPress(const EventRecord& inKeyEvent);
    // The base passes the key to the super commander (false at the top).
    virtual Boolean HandleKeyPress(const EventRecord& inKeyEvent);
    // Up the chain (attachments see msg_PostAction); the top finalizes and deletes an action
    // nobody kept.
    virtual void PostAction(LAction* inAction);

protected:
    virtual void AddSubCommander(LCommander* inSub);
    virtual void RemoveSubCommander(LCommander* inSub);
    virtual Boolean AttemptQuitSelf(SInt32 inSaveOption);
    virtual Boolean AllowBeTarget(LCommander* inNewTarget);
    virtual Boolean AllowDontBeTarget(LCommander* inNewTarget);
    virtual void BeTarget();
    virtual void DontBeTarget();
    virtual void PutOnDuty(LCommander* inNewTarget);
    virtual void TakeOffDuty();
    virtual void SubTargetChanged();

public:
    LCommander* GetSuperCommander() const { return m_superCommander; }
    const TArray<LCommander*>& GetSubCommanders() const { return m_subCommanders; }
    Boolean IsOnDuty() const { return m_onDuty == triState_On; }
    ETriState GetOnDutyState() const { return m_onDuty; }
    Boolean IsTarget() const { return sTarget == this; }

    static LCommander* GetTarget() { return sTarget; }
    // Asks the old target (AllowDontBeTarget) and the new one (AllowBeTarget) first.
    static Boolean SwitchTarget(LCommander* inNewTarget);
    static void ForceTargetSwitch(LCommander* inNewTarget);
    static LCommander* GetTopCommander() { return sTopCommander; }
    static void SetTopCommander(LCommander* inCommander) { sTopCommander = inCommander; }
    // The super commander of objects made without one (windows from resources).
    static LCommander* GetDefaultCommander() { return sDefaultCommander; }
    static void SetDefaultCommander(LCommander* inCommander) { sDefaultCommander = inCommander; }
    static void SetUpdateCommandStatus(Boolean inUpdate) { sUpdateCommandStatus = inUpdate; }
    static Boolean GetUpdateCommandStatus() { return sUpdateCommandStatus; }
    // Menu items without a command number stand for -(menu id << 16 | item).
    static Boolean IsSyntheticCommand(CommandT inCommand, ResIDT& outMenuID, SInt16& outMenuItem);

private:
    LCommander* m_superCommander = nullptr;
    TArray<LCommander*> m_subCommanders;
    LCommander* m_latentSub = nullptr;
    ETriState m_onDuty = triState_Off;

    static LCommander* sTarget;
    static LCommander* sTopCommander;
    static LCommander* sDefaultCommander;
    static Boolean sUpdateCommandStatus;
};
