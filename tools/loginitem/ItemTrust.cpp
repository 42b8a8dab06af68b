/*
 * Judges an item by its own lstat data, with the first failing test deciding the answer; Describe
 * puts that answer into words for a message.
 */
#include "tools/loginitem/ItemTrust.h"

#include <sys/stat.h>
#include <unistd.h>

namespace loginitem {

const char* Describe(ItemTrust trust)
{
    switch (trust) {
    case ItemTrust::trusted:
        return "trusted";
    case ItemTrust::unreadable:
        return "it cannot be examined";
    case ItemTrust::symbolicLink:
        return "it is a symbolic link";
    case ItemTrust::foreignOwner:
        return "it is owned by another user";
    case ItemTrust::writableByOthers:
        return "it is writable by group or others";
    }
    return "it is not trusted";
}

ItemTrust CheckItemTrust(const std::string& path)
{
    struct stat info;
    if (path.empty() || lstat(path.c_str(), &info) != 0)
        return ItemTrust::unreadable;
    // Tested before owner and mode, since after lstat those belong to the link and say nothing of
    // its target.
    if (S_ISLNK(info.st_mode))
        return ItemTrust::symbolicLink;
    if (info.st_uid != 0 && info.st_uid != getuid())
        return ItemTrust::foreignOwner;
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return ItemTrust::writableByOthers;
    return ItemTrust::trusted;
}

} // namespace loginitem
