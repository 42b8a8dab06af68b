// Capability negotiation for the client: setting one values, and reading the containers a
// source answers into text. Containers come from the source: every read is bounded by the
// handle's size.
#pragma once

#include "TwainSession.h"

#include <string>
#include <vector>

namespace twscan {

// MSG_SET of a one value; the value goes into the item slot as the item type wants it.
void SetOneValue(TwainSession& session, TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 value);
void SetFix32(TwainSession& session, TW_UINT16 cap, double value);
// MSG_GETCURRENT of a small one value (enumerations and ranges answer their current item).
bool GetCurrentValue(TwainSession& session, TW_UINT16 cap, TW_UINT32& value);

// A container read from a handle, items as text.
struct ContainerText {
    bool ok = false;
    std::string error;
    TW_UINT16 itemType = 0;
    std::string current, defaultValue, allowed;
};
ContainerText ReadContainer(TW_UINT16 cap, TW_UINT16 conType, TW_HANDLE container);

// One line for --show-caps: the name, then current, default and allowed values, or why the
// source would not say.
std::string DescribeCapability(TwainSession& session, TW_UINT16 cap);
// The capabilities the source lists in CAP_SUPPORTEDCAPS (empty when it does not answer).
std::vector<TW_UINT16> SupportedCapabilities(TwainSession& session);

} // namespace twscan
