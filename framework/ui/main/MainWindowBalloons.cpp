// Help tags whose text follows the window's state: the zoom button's caption, the dust
// removal's light path, the expand controls' sections and the multiple-crop captions.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/twain/CCapMgr.h"
#include "framework/ui/main/MainWindowState.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "platform/powerplant/LControl.h"
#include "platform/resources/MacResources.h"
#include "platform/twain/TWAIN.h"

#include <cstring>

namespace {

// Compares Pascal strings, the length byte first and then that many characters. A missing pane
// matches nothing, so callers fall to their other tip.
bool CaptionIs(LPane* inPane, SInt16 inList, SInt16 inIndex)
{
    if (!inPane)
        return false;
    Str255 caption, text;
    inPane->GetDescriptor(caption);
    ::GetIndString(text, inList, inIndex);
    return caption[0] == text[0] && std::memcmp(caption + 1, text + 1, caption[0]) == 0;
}

}  // namespace

// The tip of a pane whose text follows the state; false when the pane has none of those.
static bool StateTip(CLumivastUI& inWindow, PaneIDT inID, LPane* inPane, SBalloonTip& outTip)
{
    const bool thumbnails = Cap(ICAP_LIGHTPATH) == 1 && Cap(kCapThumbnails) != 0;
    LPane* multiCaption = inWindow.GetPageAdvanced() ? inWindow.GetPageAdvanced()->FindPaneByID('aMul') : nullptr;
    outTip.paneID = SInt32(inID);
    switch (inID) {
    case 'ZomB':
        outTip.strID = 16100;
        // The confirming call passes no pane, so the button is looked up. UpdateControlSelf writes
        // caption 9 while not zoomed, which gives tip 6, or 8 with thumbnails; once it writes 10
        // the tip is 7.
        outTip.strIndex = CaptionIs(inPane ? inPane : inWindow.FindPaneByID('ZomB'), 17001, 9)
                              ? (thumbnails ? 8 : 6)
                              : 7;
        return true;
    case 'sPps':
        outTip.strID = 16101;
        outTip.strIndex = 9;
        return true;
    case 'reDu':
        outTip.strID = 16106;
        outTip.strIndex = Cap(ICAP_LIGHTPATH) != 0 ? 6 : 5;
        return true;
    case 'MuCp':
        outTip.strID = 16103;
        // UpdateControlSelf writes caption 15 into 'aMul' without film and 14 with it, so film
        // gets tip 14 here and 15 for 'RsMc'.
        outTip.strIndex = CaptionIs(multiCaption, 17001, 15) ? 10 : 14;
        return true;
    case 'RsMc':
        outTip.strID = 16103;
        outTip.strIndex = CaptionIs(multiCaption, 17001, 15) ? 11 : 15;
        return true;
    default:
        return false;
    }
}

// For a given pane, false means the tip was settled here; true means the pane has no tip that
// follows the state, and ioTip is then untouched.
bool CLumivastUI::GetBalloonStrByPaneID(SBalloonTip* ioTip, LPane* inPane)
{
    if (!ioTip || !inPane)
        return CBalloonHandler::GetBalloonStrByPaneID(ioTip, inPane);
    const PaneIDT id = inPane->GetPaneID();
    if (id == 'vExp') {
        // Each expand control names its section by its value message.
        const auto* control = dynamic_cast<LControl*>(inPane);
        const MessageT message = control ? control->GetValueMessage() : 0;
        // An unknown value message gives 0, which leaves ioTip as the caller filled it, though the
        // answer is still false.
        const SInt16 index = message == 'Vie4' ? 23 : message == 'Vie5' ? 26 : message == 'Vie3' ? 22 : 0;
        if (index) {
            ioTip->paneID = SInt32(id);
            ioTip->strID = 16106;
            ioTip->strIndex = index;
        }
        return false;
    }
    SBalloonTip tip{};
    if (!StateTip(*this, id, inPane, tip))
        return true;
    *ioTip = tip;
    return false;
}

// Works the tip out again from the pane ID alone and compares string list and index: a zoom tip
// shown as 6 is refused once the caption makes it 7. Panes without such a tip are confirmed.
bool CLumivastUI::GetBalloonConfirmStrByPaneID(SBalloonTip* inTip)
{
    if (!inTip)
        return true;
    SBalloonTip now{};
    if (!StateTip(*this, PaneIDT(inTip->paneID), nullptr, now))
        return true;
    return now.strID == inTip->strID && now.strIndex == inTip->strIndex;
}

bool CLumivastUI::GetIgnoreBalloonByPaneID(long) { return true; }
