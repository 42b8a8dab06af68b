// Keeps one of a set of radio buttons on: when one turns on, the one that was on turns off;
// the one on cannot be turned off except by turning another on. An attachment of the view
// that holds the buttons, it finds them by pane id once that view is made (msg_FinishCreate);
// buttons can also be added in code. A button is a pane whose value is on (1) or off (0) and
// that broadcasts when its value changes.
#pragma once

#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LPane.h"

class LBroadcaster;

class LRadioGroup : public LAttachment, public LListener {
public:
    static constexpr ClassIDT class_ID = 'radg';

    LRadioGroup();
    // The attachment's data, then the button count (16-bit) and a pane id (32-bit) for each.
    explicit LRadioGroup(LStream* inStream);
    ~LRadioGroup() override;

    // The first button added that is on becomes the current one; later ones that are on are
    // turned off. A pane that does not broadcast is refused.
    virtual void AddRadio(LPane* inRadio);
    virtual void RemoveRadio(LPane* inRadio);
    UInt32 CountRadios() const { return m_radios.GetCount(); }

    LPane* GetCurrentRadio() const { return m_currentRadio; }
    PaneIDT GetCurrentRadioID() const;
    // Turns the button on (and so the current one off); an id not in the group changes nothing.
    virtual void SetCurrentRadioID(PaneIDT inRadioID);

    void ListenToMessage(MessageT inMessage, void* ioParam) override;

protected:
    // msg_FinishCreate of the host: the buttons named in the stream are looked up.
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;

private:
    void Reconcile();

    TArray<LPane*> m_radios;
    TArray<LBroadcaster*> m_broadcasters;  // the same buttons as broadcasters
    TArray<PaneIDT> m_pendingIDs;
    LPane* m_currentRadio = nullptr;
    bool m_reconciling = false;
};
