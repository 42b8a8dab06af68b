/*
 * Keeps one button current by rereading the buttons' values when one of them broadcasts. Pane ids
 * from the stream wait until the host's msg_FinishCreate, when ExecuteSelf turns them into panes
 * and AddRadio starts listening to them. From then on ListenToMessage hands every message but a
 * dying button's to Reconcile, which settles the values and the current button under the
 * m_reconciling flag.
 */
#include "platform/powerplant/LRadioGroup.h"

#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UMemoryMgr.h"

LRadioGroup::LRadioGroup() : LAttachment(msg_FinishCreate, true) {}

LRadioGroup::LRadioGroup(LStream* inStream) : LAttachment(inStream)
{
    // The group works on its host's creation whatever message the stream named.
    m_message = msg_FinishCreate;
    UInt16 count = 0;
    *inStream >> count;
    // Each id takes 4 bytes, so a count of 3 needs 12 left in the stream; a count the stream
    // cannot hold fails before any id is read.
    if (SInt32(count) * 4 > inStream->GetLength() - inStream->GetMarker())
        Throw_(readErr);
    for (UInt16 i = 0; i < count; ++i) {
        PaneIDT id = 0;
        *inStream >> id;
        m_pendingIDs.AddItem(id);
    }
}

LRadioGroup::~LRadioGroup() = default;

void LRadioGroup::ExecuteSelf(MessageT inMessage, void* ioParam)
{
    if (inMessage != msg_FinishCreate)
        return;
    // A message without a usable view falls back on the attachment's host; with neither, the ids
    // stay pending.
    LView* view = dynamic_cast<LView*>(static_cast<LPane*>(ioParam));
    if (!view)
        view = dynamic_cast<LView*>(GetOwnerHost());
    if (!view)
        return;
    for (ArrayIndexT i = 1; i <= ArrayIndexT(m_pendingIDs.GetCount()); ++i)
        if (LPane* radio = view->FindPaneByID(m_pendingIDs[i]))
            AddRadio(radio);
    m_pendingIDs.RemoveAllItems();
}

void LRadioGroup::AddRadio(LPane* inRadio)
{
    auto* broadcaster = dynamic_cast<LBroadcaster*>(inRadio);
    if (!broadcaster || m_radios.ContainsItem(inRadio))
        return;
    // The two lists must change together, since an index found in one is used in the other.
    m_radios.AddItem(inRadio);
    m_broadcasters.AddItem(broadcaster);
    broadcaster->AddListener(this);
    if (inRadio->GetValue() != 0) {
        if (!m_currentRadio) {
            m_currentRadio = inRadio;
        } else {
            // Keeps the button's own broadcast from starting Reconcile while it is being turned
            // off.
            StValueChanger<bool> busy(m_reconciling, true);
            inRadio->SetValue(0);
        }
    }
}

void LRadioGroup::RemoveRadio(LPane* inRadio)
{
    ArrayIndexT index = m_radios.FetchIndexOf(inRadio);
    if (index == LArray::index_Bad)
        return;
    LBroadcaster* broadcaster = m_broadcasters[index];
    m_radios.RemoveItemsAt(1, index);
    m_broadcasters.RemoveItemsAt(1, index);
    broadcaster->RemoveListener(this);
    if (m_currentRadio == inRadio)
        m_currentRadio = nullptr;
}

PaneIDT LRadioGroup::GetCurrentRadioID() const
{
    return m_currentRadio ? m_currentRadio->GetPaneID() : PaneIDT_Undefined;
}

void LRadioGroup::SetCurrentRadioID(PaneIDT inRadioID)
{
    for (ArrayIndexT i = 1; i <= ArrayIndexT(m_radios.GetCount()); ++i)
        if (m_radios[i]->GetPaneID() == inRadioID) {
            m_radios[i]->SetValue(1);
            // Settles the group even if SetValue sent no message; when it did, this finds nothing
            // left to change.
            Reconcile();
            return;
        }
}

void LRadioGroup::ListenToMessage(MessageT inMessage, void* ioParam)
{
    if (inMessage == msg_BroadcasterDied) {
        // A button being deleted: forget it without touching it.
        ArrayIndexT index = m_broadcasters.FetchIndexOf(static_cast<LBroadcaster*>(ioParam));
        if (index != LArray::index_Bad) {
            if (m_radios[index] == m_currentRadio)
                m_currentRadio = nullptr;
            m_radios.RemoveItemsAt(1, index);
            m_broadcasters.RemoveItemsAt(1, index);
        }
        return;
    }
    Reconcile();
}

void LRadioGroup::Reconcile()
{
    // Turning buttons on and off below broadcasts back into ListenToMessage, and this ends the
    // recursion.
    if (m_reconciling)
        return;
    StValueChanger<bool> busy(m_reconciling, true);
    // A button turned on other than the current one takes over.
    LPane* newOn = nullptr;
    // With A current and B just turned on, B is found here, A is set to 0 and B becomes current.
    for (ArrayIndexT i = 1; i <= ArrayIndexT(m_radios.GetCount()); ++i)
        if (m_radios[i] != m_currentRadio && m_radios[i]->GetValue() != 0) {
            newOn = m_radios[i];
            break;
        }
    if (newOn) {
        for (ArrayIndexT i = 1; i <= ArrayIndexT(m_radios.GetCount()); ++i)
            if (m_radios[i] != newOn && m_radios[i]->GetValue() != 0)
                m_radios[i]->SetValue(0);
        m_currentRadio = newOn;
    } else if (m_currentRadio && m_currentRadio->GetValue() == 0) {
        m_currentRadio->SetValue(1);  // the one on stays on
    }
}
