// The client's connection to the Data Source Manager and to one source: every operation goes
// through Call, and a failure becomes a TwainError naming the operation and the condition.
#pragma once

#include "platform/twain/TWAIN.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace twscan {

class TwainError : public std::runtime_error {
public:
    TwainError(const std::string& what, TW_UINT16 rc, TW_UINT16 condition)
        : std::runtime_error(what), m_rc(rc), m_condition(condition)
    {
    }
    TW_UINT16 rc() const { return m_rc; }
    TW_UINT16 condition() const { return m_condition; }

private:
    TW_UINT16 m_rc;
    TW_UINT16 m_condition;
};

class TwainSession {
public:
    TwainSession(); // opens the manager
    ~TwainSession(); // undoes whatever is still open, in order
    TwainSession(const TwainSession&) = delete;
    TwainSession& operator=(const TwainSession&) = delete;

    std::vector<TW_IDENTITY> ListSources();
    void OpenSource(const TW_IDENTITY& wanted);
    const TW_IDENTITY& source() const { return m_source; }

    // One operation; to the source when toSource. Answers the return code, throwing TwainError
    // unless the code is in accepted (TWRC_SUCCESS always is).
    TW_UINT16 Call(bool toSource, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data,
                   std::initializer_list<TW_UINT16> accepted = {});
    // The condition code after a failure, from the source or the manager.
    TW_UINT16 Condition(bool fromSource);

    // Registers the callback that queues the source's messages; false when the manager has
    // none to offer (the client then polls).
    bool RegisterCallback();
    // Registers the source's private progress procedure (DG_CONTROL / DAT 0x8001 / MSG 0x8001,
    // the procedure itself as the data), through which it reports its 'PROG' notifications;
    // false when the source does not take it.
    using ProgressProc = void (*)(TW_UINT32 done, TW_UINT32 total);
    bool RegisterProgress(ProgressProc proc);
    void Enable(bool showUI);
    void Disable();
    void CloseSource();

    // Prints each message on stderr as it arrives ("callback MSG_XFERREADY").
    void SetTrace(bool trace) { m_trace = trace; }
    // Messages from the source, in the order they came (callback or DAT_EVENT).
    std::deque<TW_UINT16>& messages() { return m_messages; }
    // Hands one event to the source and queues its message, if any.
    void PumpOnce();

private:
    static TW_UINT16 Callback(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 DG,
                              TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data);

    TW_IDENTITY m_app{};
    TW_IDENTITY m_source{};
    bool m_managerOpen = false;
    bool m_sourceOpen = false;
    bool m_enabled = false;
    bool m_trace = false;
    std::deque<TW_UINT16> m_messages;
};

// "DG_CONTROL / DAT_IDENTITY / MSG_OPENDS failed: TWRC_FAILURE, TWCC_NODS"
std::string DescribeFailure(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_UINT16 rc,
                            TW_UINT16 condition);

} // namespace twscan
