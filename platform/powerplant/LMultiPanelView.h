// A view that shows one of several panels, each a view inside it: panels come from 'PPob'
// resources (made when first shown) or are added as made views. It switches panels when a
// broadcaster it listens to sends its switch message with the new 1-based panel index, as a
// tab control does with its value.
#pragma once

#include "platform/powerplant/LArray.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LView.h"

class LCommander;

class LMultiPanelView : public LView, public LListener {
public:
    static constexpr ClassIDT class_ID = 'mpvw';

    LMultiPanelView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo,
                    MessageT inSwitchMessage = msg_Nothing, Boolean inListenToSuperView = false);
    // After the view's data: the panel shown first (16-bit, 1-based, 0 none), the switch
    // message (32-bit), listen to the super view (a byte), the panel count (16-bit) and a 'PPob'
    // id (16-bit) per panel.
    explicit LMultiPanelView(LStream* inStream);
    ~LMultiPanelView() override;

    // A panel at the index (at the end for index_Last or beyond). With a view, the view becomes
    // the panel (put inside this view, hidden unless it is the current one); without, the
    // panel is made from the 'PPob' id when it is first needed.
    virtual void AddPanel(ResIDT inPPobID, LView* inPanel = nullptr,
                          ArrayIndexT inAtIndex = LArray::index_Last);
    // Takes the panel out of the list and out of this view; the caller owns it (nil for a panel
    // never made). Removing the current panel leaves none shown.
    virtual LView* RemovePanel(ArrayIndexT inIndex);
    // Deletes every panel.
    virtual void DeletePanels();

    UInt32 GetPanelCount() const { return m_panelIDs.GetCount(); }
    ArrayIndexT GetCurrentIndex() const;
    LView* GetCurrentPanel() const { return GetPanel(m_currentIndex); }
    // The panel if it was made; nil otherwise or for an index out of range.
    LView* GetPanel(ArrayIndexT inIndex) const;
    ResIDT GetPanelResID(ArrayIndexT inIndex) const;
    // Makes the panel from its 'PPob' when it is not made yet; throws what the making throws.
    virtual LView* CreatePanel(ArrayIndexT inIndex);
    virtual void CreateAllPanels();
    // Hides the current panel and shows the one at the index; an index out of range changes
    // nothing. Answers the panel shown.
    virtual LView* SwitchToPanel(ArrayIndexT inIndex, Boolean inRefresh = true);

    MessageT GetSwitchMessage() const { return m_switchMessage; }
    void SetSwitchMessage(MessageT inMessage) { m_switchMessage = inMessage; }
    // The switch message's parameter is a pointer to the 32-bit index.
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

protected:
    void FinishCreateSelf() override;
    void RemoveSubPane(LPane* inSub) override;
    // The commander panels made from resources go below: the nearest one among the views
    // that hold this view.
    LCommander* FindPanelCommander() const;

private:
    // Panels no longer inside (deleted or moved away) leave their places empty.
    void ForgetGonePanels() const;

    TArray<ResIDT> m_panelIDs;
    mutable TArray<LView*> m_panels;  // nil until made
    mutable ArrayIndexT m_currentIndex = 0;
    ArrayIndexT m_initialIndex = 0;
    MessageT m_switchMessage = msg_Nothing;
    Boolean m_listenToSuperView = false;
};
