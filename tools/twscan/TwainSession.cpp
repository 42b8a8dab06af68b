/*
 * Holds the link to the Data Source Manager and to one source, and turns refused operations into
 * exceptions. Call sends an operation and, on a code the caller did not accept, asks Condition for
 * the reason and throws. The source's messages reach one queue, m_messages, by two ways: the
 * registered callback and the events PumpOnce hands over. The open and enabled flags record how
 * far the session has got, and the destructor unwinds from there: source disabled, source closed,
 * manager closed.
 */
#include "TwainSession.h"

#include "Options.h"

#include "platform/events/MacEvents.h"
#include "platform/twain/DSM.h"
#include "platform/twain/TwainNames.h"
#include "platform/twain/TwainStrings.h"

#include <algorithm>
#include <cstdio>

namespace twscan {

std::string DescribeFailure(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_UINT16 rc,
                            TW_UINT16 condition)
{
    return TwainTripletName(DG, DAT, MSG) + " failed: " + TwainReturnCodeName(rc) + ", " +
           TwainConditionCodeName(condition);
}

TwainSession::TwainSession()
{
    m_app.Version.MajorNum = 1;
    m_app.Version.Language = TWLG_ENG;
    m_app.Version.Country = TWCY_USA;
    SetTwString(m_app.Version.Info, kTwscanVersion);
    m_app.ProtocolMajor = TWON_PROTOCOLMAJOR;
    m_app.ProtocolMinor = TWON_PROTOCOLMINOR;
    m_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    SetTwString(m_app.Manufacturer, "Velmora Project");
    SetTwString(m_app.ProductFamily, "Tools");
    SetTwString(m_app.ProductName, "twscan");
    // If this throws, the destructor does not run, as the object was never completed; the manager
    // is not open then, so nothing is left to undo.
    Call(false, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr);
    m_managerOpen = true;
}

TwainSession::~TwainSession()
{
    // Best effort, in order: nothing here may throw.
    if (m_enabled) {
        // Images still waiting are discarded first, since TWAIN does not let a source be disabled
        // with transfers pending.
        TW_PENDINGXFERS pending{};
        DSM_Entry(&m_app, &m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        TW_USERINTERFACE ui{0, 0, nullptr};
        DSM_Entry(&m_app, &m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    }
    if (m_sourceOpen)
        DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
    if (m_managerOpen)
        DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
}

// Ask straight after the failure, before another operation, because the status describes the
// latest one. When neither the source nor the manager answers, the result is TWCC_BUMMER.
TW_UINT16 TwainSession::Condition(bool fromSource)
{
    TW_STATUS status{TWCC_BUMMER, 0};
    if (DSM_Entry(&m_app, fromSource ? &m_source : nullptr, DG_CONTROL, DAT_STATUS, MSG_GET,
                  &status) != TWRC_SUCCESS) {
        // The source cannot say: the manager may know why.
        if (!fromSource ||
            DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS)
            return TWCC_BUMMER;
    }
    return status.ConditionCode;
}

TW_UINT16 TwainSession::Call(bool toSource, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                             TW_MEMREF data, std::initializer_list<TW_UINT16> accepted)
{
    const TW_UINT16 rc = DSM_Entry(&m_app, toSource ? &m_source : nullptr, DG, DAT, MSG, data);
    if (rc == TWRC_SUCCESS || std::find(accepted.begin(), accepted.end(), rc) != accepted.end())
        return rc;
    const TW_UINT16 condition = Condition(toSource);
    throw TwainError(DescribeFailure(DG, DAT, MSG, rc, condition), rc, condition);
}

// Each answer is copied into the list before the one identity record is filled again. With no
// sources installed, MSG_GETFIRST gives TWRC_ENDOFLIST and the list is empty.
std::vector<TW_IDENTITY> TwainSession::ListSources()
{
    std::vector<TW_IDENTITY> sources;
    TW_IDENTITY identity{};
    TW_UINT16 rc = Call(false, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity,
                        {TWRC_ENDOFLIST});
    while (rc == TWRC_SUCCESS) {
        sources.push_back(identity);
        rc = Call(false, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity, {TWRC_ENDOFLIST});
    }
    return sources;
}

namespace {

// What a refused open's condition means to the person at the scanner.
const char* WhyTheOpenFailed(TW_UINT16 condition)
{
    switch (condition) {
    case TWCC_CHECKDEVICEONLINE:
        return "no scanner answered: is it connected and switched on?";
    case TWCC_MAXCONNECTIONS:
        return "another program is using the scanner";
    case TWCC_LOWMEMORY:
        return "not enough memory";
    case TWCC_OPERATIONERROR:
        return "the driver could not start: a file it needs is missing or damaged";
    default:
        // Null means there is nothing to add, and OpenSource then rethrows the error as it was.
        return nullptr;
    }
}

} // namespace

void TwainSession::OpenSource(const TW_IDENTITY& wanted)
{
    m_source = wanted;
    // The manager assigns the Id when it opens the source, so one kept from an earlier listing is
    // cleared.
    m_source.Id = 0;
    try {
        Call(false, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source);
    } catch (const TwainError& error) {
        const char* why = WhyTheOpenFailed(error.condition());
        if (!why)
            throw;
        // The return code and condition are carried over, so callers can still decide by them;
        // only the text grows.
        throw TwainError(std::string(error.what()) + " (" + why + ")", error.rc(),
                         error.condition());
    }
    m_sourceOpen = true;
}

TW_UINT16 TwainSession::Callback(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16,
                                 TW_UINT16 MSG, TW_MEMREF data)
{
    // Only queue: the source is in the middle of an operation.
    if (!data)
        return TWRC_SUCCESS;
    // The RefCon given in RegisterCallback comes back here as data.
    auto* session = static_cast<TwainSession*>(data);
    if (session->m_trace)
        std::fprintf(stderr, "twscan: callback %s\n", TwainMessageName(MSG).c_str());
    session->m_messages.push_back(MSG);
    return TWRC_SUCCESS;
}

bool TwainSession::RegisterCallback()
{
    TW_CALLBACK callback{};
    callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&TwainSession::Callback);
    // The manager keeps this address, so the session must stay where it is while the source is
    // open; copying is deleted in the class.
    callback.RefCon = reinterpret_cast<TW_UINTPTR>(this);
    // Calls DSM_Entry directly because a refusal is an ordinary answer here, not an error to
    // throw.
    return DSM_Entry(&m_app, &m_source, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK,
                     &callback) == TWRC_SUCCESS;
}

void TwainSession::Enable(bool showUI)
{
    TW_USERINTERFACE ui{TW_BOOL(showUI ? 1 : 0), 0, nullptr};
    // Marked enabled first: a failed enable may still have left the source enabled.
    m_enabled = true;
    Call(true, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

void TwainSession::Disable()
{
    if (!m_enabled)
        return;
    // Cleared before the call, so that if it throws the destructor does not disable the source
    // again. CloseSource treats its flag the same way.
    m_enabled = false;
    TW_USERINTERFACE ui{0, 0, nullptr};
    Call(true, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

void TwainSession::CloseSource()
{
    if (!m_sourceOpen)
        return;
    m_sourceOpen = false;
    Call(false, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
}

void TwainSession::PumpOnce()
{
    EventRecord event{};
    // Waits at most one tick, a sixtieth of a second. An empty event is passed on as well, which
    // gives the source regular time to report.
    WaitNextEvent(everyEvent, &event, 1, nullptr); // timers fire in here
    TW_EVENT twEvent{&event, MSG_NULL};
    const TW_UINT16 rc = DSM_Entry(&m_app, &m_source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT,
                                   &twEvent);
    // TWRC_DSEVENT with MSG_NULL means the source used up the event but has nothing to tell the
    // client, so nothing is queued.
    if (rc == TWRC_DSEVENT && twEvent.TWMessage != MSG_NULL) {
        if (m_trace)
            std::fprintf(stderr, "twscan: event %s\n", TwainMessageName(twEvent.TWMessage).c_str());
        m_messages.push_back(twEvent.TWMessage);
    }
}

} // namespace twscan
