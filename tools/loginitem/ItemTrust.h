// Whether an item may be launched for every user at login: only what its owner controls alone.
#pragma once

#include <string>

namespace loginitem {

enum class ItemTrust {
    trusted,           // owned by root or the user running the tool, writable by its owner only
    unreadable,        // it cannot be examined
    symbolicLink,      // what it leads to can change under its name
    foreignOwner,      // another user could replace it
    writableByOthers,  // the group or anyone could replace it
};

const char* Describe(ItemTrust trust);

// Examines the item itself at path (a link is not followed).
ItemTrust CheckItemTrust(const std::string& path);

} // namespace loginitem
