/*
 * Keeps two parallel 1-based lists, the resource ids and the views, where a nil view is one not
 * made yet or gone. Reading from a stream only records ids; FinishCreateSelf shows the first
 * panel. That call and the switch message both go through SwitchToPanel, which has CreatePanel
 * make the view on demand. A panel can also leave like any other sub-pane, so ForgetGonePanels
 * compares the list with the real sub-panes before the list is relied on.
 */
#include "platform/powerplant/LMultiPanelView.h"

#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UReanimator.h"

LMultiPanelView::LMultiPanelView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo,
                                 MessageT inSwitchMessage, Boolean inListenToSuperView)
    : LView(inPaneInfo, inViewInfo), m_switchMessage(inSwitchMessage), m_listenToSuperView(inListenToSuperView)
{
}

LMultiPanelView::LMultiPanelView(LStream* inStream) : LView(inStream)
{
    UInt16 initial = 0, count = 0;
    *inStream >> initial >> m_switchMessage >> m_listenToSuperView >> count;
    // Each id is two bytes: a count beyond the data left is damage.
    if (SInt32(count) * 2 > inStream->GetLength() - inStream->GetMarker())
        Throw_(readErr);
    for (UInt16 i = 0; i < count; ++i) {
        ResIDT id = 0;
        *inStream >> id;
        AddPanel(id);
    }
    // Only remembered here; the panel is made and shown in FinishCreateSelf.
    m_initialIndex = initial;
}

LMultiPanelView::~LMultiPanelView()
{
    // The panels go with the sub-panes; nothing is to point at them meanwhile.
    m_panels.RemoveAllItems();
    m_panelIDs.RemoveAllItems();
}

void LMultiPanelView::FinishCreateSelf()
{
    // A super view that is no broadcaster is passed over.
    if (m_listenToSuperView)
        if (auto* broadcaster = dynamic_cast<LBroadcaster*>(GetSuperView()))
            broadcaster->AddListener(this);
    // An index beyond the panel count shows nothing, as SwitchToPanel checks the range.
    if (m_initialIndex > 0)
        SwitchToPanel(m_initialIndex, false);
}

void LMultiPanelView::AddPanel(ResIDT inPPobID, LView* inPanel, ArrayIndexT inAtIndex)
{
    ForgetGonePanels();
    // With three panels, 0, 4 and 9 all become 4.
    if (inAtIndex < 1 || UInt32(inAtIndex) > m_panelIDs.GetCount())
        inAtIndex = ArrayIndexT(m_panelIDs.GetCount() + 1);
    // Both lists change at the same index, as entry n of one belongs to entry n of the other.
    m_panelIDs.InsertItemsAt(1, inAtIndex, inPPobID);
    m_panels.InsertItemsAt(1, inAtIndex, inPanel);
    // With panel 2 current, an insertion at 1 or 2 makes it 3. A current index of 0, none, stays 0
    // because inAtIndex is at least 1.
    if (m_currentIndex >= inAtIndex)
        ++m_currentIndex;
    if (inPanel) {
        if (inPanel->GetSuperView() != this)
            inPanel->PutInside(this);
        if (inAtIndex != m_currentIndex)
            inPanel->Hide();
    }
}

LView* LMultiPanelView::RemovePanel(ArrayIndexT inIndex)
{
    ForgetGonePanels();
    if (inIndex < 1 || UInt32(inIndex) > m_panelIDs.GetCount())
        return nullptr;
    LView* panel = m_panels[inIndex];
    // The entries go before the panel is taken out, so the ForgetGonePanels that PutInside sets
    // off through RemoveSubPane no longer meets this panel.
    m_panels.RemoveItemsAt(1, inIndex);
    m_panelIDs.RemoveItemsAt(1, inIndex);
    // With panel 3 current, removing panel 1 makes it 2.
    if (inIndex == m_currentIndex)
        m_currentIndex = 0;
    else if (inIndex < m_currentIndex)
        --m_currentIndex;
    if (panel)
        panel->PutInside(nullptr);
    return panel;
}

void LMultiPanelView::DeletePanels()
{
    // Taken from the end, so no entries have to move up; for a panel never made the delete gets
    // nil and does nothing.
    while (m_panelIDs.GetCount() > 0)
        delete RemovePanel(ArrayIndexT(m_panelIDs.GetCount()));
    Refresh();
}

void LMultiPanelView::RemoveSubPane(LPane* inSub)
{
    // The base goes first, because ForgetGonePanels looks for panels missing from the sub-pane
    // list.
    LView::RemoveSubPane(inSub);
    ForgetGonePanels();
}

void LMultiPanelView::ForgetGonePanels() const
{
    // The getters need this too, so it is const and works on mutable members. The id stays in its
    // list, and CreatePanel can make the panel again.
    const TArray<LPane*>& subs = GetSubPanes();
    for (ArrayIndexT i = 1; i <= ArrayIndexT(m_panels.GetCount()); ++i)
        if (m_panels[i] && !subs.ContainsItem(m_panels[i])) {
            m_panels[i] = nullptr;
            if (i == m_currentIndex)
                m_currentIndex = 0;
        }
}

ArrayIndexT LMultiPanelView::GetCurrentIndex() const
{
    ForgetGonePanels();
    return m_currentIndex;
}

LView* LMultiPanelView::GetPanel(ArrayIndexT inIndex) const
{
    ForgetGonePanels();
    if (inIndex < 1 || UInt32(inIndex) > m_panels.GetCount())
        return nullptr;
    return m_panels[inIndex];
}

ResIDT LMultiPanelView::GetPanelResID(ArrayIndexT inIndex) const
{
    if (inIndex < 1 || UInt32(inIndex) > m_panelIDs.GetCount())
        return 0;
    return m_panelIDs[inIndex];
}

LCommander* LMultiPanelView::FindPanelCommander() const
{
    for (LView* v = GetSuperView(); v; v = v->GetSuperView())
        if (auto* commander = dynamic_cast<LCommander*>(v))
            return commander;
    return LCommander::GetDefaultCommander();
}

LView* LMultiPanelView::CreatePanel(ArrayIndexT inIndex)
{
    ForgetGonePanels();
    if (inIndex < 1 || UInt32(inIndex) > m_panels.GetCount())
        return nullptr;
    // Repeated calls give the same view as long as it stays inside.
    if (LView* made = m_panels[inIndex])
        return made;
    LView* panel = UReanimator::CreateView(m_panelIDs[inIndex], this, FindPanelCommander());
    ThrowIfNil_(panel);
    // The view made may have gone somewhere else; it belongs here.
    if (panel->GetSuperView() != this)
        panel->PutInside(this);
    m_panels[inIndex] = panel;
    // SwitchToPanel calls here before it moves m_currentIndex, so a panel made for it starts
    // hidden and is shown there.
    if (inIndex != m_currentIndex)
        panel->Hide();
    return panel;
}

void LMultiPanelView::CreateAllPanels()
{
    for (ArrayIndexT i = 1; i <= ArrayIndexT(m_panels.GetCount()); ++i)
        CreatePanel(i);
}

LView* LMultiPanelView::SwitchToPanel(ArrayIndexT inIndex, Boolean inRefresh)
{
    ForgetGonePanels();
    if (inIndex < 1 || UInt32(inIndex) > m_panels.GetCount())
        return GetCurrentPanel();
    if (inIndex == m_currentIndex && m_panels[inIndex])
        return m_panels[inIndex];
    // Made before anything changes: if the making throws, the old panel stays shown and the
    // current index stays valid.
    LView* panel = CreatePanel(inIndex);
    if (LView* old = GetCurrentPanel())
        old->Hide();
    m_currentIndex = inIndex;
    panel->Show();
    if (inRefresh)
        Refresh();
    return panel;
}

void LMultiPanelView::ListenToMessage(MessageT inMessage, void* ioParam)
{
    // While the switch message is msg_Nothing no message switches panels.
    if (inMessage == m_switchMessage && m_switchMessage != msg_Nothing && ioParam)
        SwitchToPanel(*static_cast<SInt32*>(ioParam));
}
