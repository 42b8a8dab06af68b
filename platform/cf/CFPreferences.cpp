// CFPreferences: one domain per (application, user, host), cached in memory, kept as an XML
// property list. Changes wait in the domain until a synchronize merges them into what is on disk
// at that moment and writes the file atomically (a temporary file renamed over the old one).

#include "platform/cf/CFPreferences.h"

#include "platform/cf/CFBundle.h"
#include "platform/cf/CFInternal.h"
#include "platform/cf/PropertyListXML.h"
#include "platform/files/PosixBridge.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

using namespace platform::cf;

// These functions read and change preference values, each domain being identified by the path of
// its file. The public calls turn application, user and host into a path, take one shared lock,
// and work on a cached domain made of two dictionaries: the values last read from disk, and the
// changes waiting to be written. Reads look at the waiting changes first, then at the loaded
// values. Sets touch only the waiting changes, so nothing reaches the disk until a synchronize
// call rereads the file, lays the changes over it and replaces it. The helpers that touch a cached
// domain expect the lock to be held already.
const CFStringRef kCFPreferencesAnyApplication = CFSTR("kCFPreferencesAnyApplication");
const CFStringRef kCFPreferencesCurrentApplication = CFSTR("kCFPreferencesCurrentApplication");
const CFStringRef kCFPreferencesAnyHost = CFSTR("kCFPreferencesAnyHost");
const CFStringRef kCFPreferencesCurrentHost = CFSTR("kCFPreferencesCurrentHost");
const CFStringRef kCFPreferencesAnyUser = CFSTR("kCFPreferencesAnyUser");
const CFStringRef kCFPreferencesCurrentUser = CFSTR("kCFPreferencesCurrentUser");

namespace {

// Preference files past this size are damaged, not preferences.
constexpr off_t kMaxPreferencesBytes = 16 << 20;

// Both dictionaries are created together on first use. A key in pending hides the same key in
// values, so a lookup must ask pending first.
struct Domain {
    Owned<CFMutableDictionaryRef> values;   // what the file held at the last load
    Owned<CFMutableDictionaryRef> pending;  // changes not yet written; kCFNull marks a removal
};

// Guards the domain map and the dictionaries inside it. The mutex is not recursive, so a function
// holding it must not call a public function that takes it again. It is allocated once and never
// freed, so it stays usable while static objects are being destroyed at exit.
std::mutex& PreferencesLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// By file path, so a changed home or root gives other domains. Never destroyed.
std::map<std::string, Domain>& Domains()
{
    static auto* domains = new std::map<std::string, Domain>;
    return *domains;
}

// The CFType callbacks make the dictionary retain its keys and values and compare keys by content,
// so two equal strings find the same entry. The caller owns the result.
CFMutableDictionaryRef NewDictionary()
{
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

// Asks the user database for the real user id and falls back to the USER variable; the result is
// empty when neither gives a name. Returning a std::string copies the name out of the buffer
// getpwuid may reuse.
std::string CurrentUserName()
{
    if (passwd* entry = getpwuid(getuid()))
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

// The host name in a form that fits in a file name: characters other than letters, digits and '-'
// become '_', so "my.mac-1" gives "my_mac-1". ByHost files carry this string, so changing the
// mapping would orphan the existing ones.
std::string HostIdentifier()
{
    // The buffer is zeroed and its last byte is kept out of the call, so a truncated name still
    // ends in a zero.
    char name[256] = {0};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0])
        return "localhost";
    std::string id = name;
    // The cast matters because isalnum is undefined for negative char values, which bytes above
    // 127 can be.
    for (char& c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            c = '_';
    return id;
}

// The application id as a file name: the current application is the main bundle's identifier
// (or its program name); ids that would leave the Preferences folder are refused.
bool ApplicationName(CFStringRef applicationID, std::string& name)
{
    if (!applicationID)
        return false;
    if (CFEqual(applicationID, kCFPreferencesAnyApplication)) {
        name = ".GlobalPreferences";
        return true;
    }
    if (CFEqual(applicationID, kCFPreferencesCurrentApplication)) {
        CFBundleRef main = CFBundleGetMainBundle();
        name = ToUTF8(CFBundleGetIdentifier(main));
        // A main bundle without an identifier falls back to its executable name. If that is empty
        // too, the length test at the end refuses it.
        if (name.empty())
            name = ToUTF8(CFBundleGetValueForInfoDictionaryKey(main, CFSTR("CFBundleExecutable")));
    } else {
        name = ToUTF8(applicationID);
    }
    // The 200 byte limit applies to the application part alone; the host name, ".plist" and the
    // temporary suffix are added later. Refusing '/' and the two dot names keeps the path inside
    // the folder, and a zero byte would cut the path short in the system calls.
    return !name.empty() && name.size() <= 200 && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// The file of a domain; false for a user or host this process cannot speak for.
bool DomainPath(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName, std::string& path)
{
    std::string app;
    if (!ApplicationName(applicationID, app) || !userName || !hostName)
        return false;
    // The literal name of the current user counts as the current user and gives the same path, so
    // both spellings share one cached domain. Another user's name is refused.
    bool anyUser;
    if (CFEqual(userName, kCFPreferencesCurrentUser) || ToUTF8(userName) == CurrentUserName())
        anyUser = false;
    else if (CFEqual(userName, kCFPreferencesAnyUser))
        anyUser = true;
    else
        return false;
    bool currentHost;
    if (CFEqual(hostName, kCFPreferencesCurrentHost) || ToUTF8(hostName) == HostIdentifier())
        currentHost = true;
    else if (CFEqual(hostName, kCFPreferencesAnyHost))
        currentHost = false;
    else
        return false;
    // The any-user domain lives under the local root, the other under the home folder. An empty
    // base is refused, since the path would otherwise start at the root of the file system.
    std::string base = anyUser ? platform::files::LocalRoot() : platform::files::UserHome();
    if (base.empty())
        return false;
    std::string folder = base + "/Library/Preferences";
    // For "com.example.Editor" on host "my_mac-1" this gives
    // ByHost/com.example.Editor.my_mac-1.plist for the current host, and com.example.Editor.plist
    // directly in the folder for any host.
    path = currentHost ? folder + "/ByHost/" + app + "." + HostIdentifier() + ".plist" : folder + "/" + app + ".plist";
    return true;
}

// What the file holds: an empty dictionary for a missing, unreadable or damaged file.
CFMutableDictionaryRef ReadDomainFile(const std::string& path)
{
    // O_NOFOLLOW makes the open fail when the file itself is a symbolic link, which then reads as
    // an empty domain. O_CLOEXEC keeps the descriptor from passing to programs started meanwhile.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return NewDictionary();
    struct stat info;
    std::string bytes;
    // The test runs on the open descriptor, so it describes the very file that is read. A file of
    // exactly 16,777,216 bytes is still accepted.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxPreferencesBytes) {
        bytes.resize(size_t(info.st_size));
        size_t done = 0;
        // read may return fewer bytes than asked, so the loop goes on until the size is reached,
        // the file ends or an error occurs. An interrupted call is repeated.
        while (done < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        // Drops the unread tail if the file shrank or a read failed, so the parser does not see
        // padding zeros.
        bytes.resize(done);
    }
    close(fd);
    std::string error;
    // Mutable containers are requested because the result is handed out as a mutable dictionary
    // that a synchronize edits in place.
    CFPropertyListRef plist = ReadXMLPropertyList(reinterpret_cast<const UInt8*>(bytes.data()), bytes.size(),
                                                  kCFPropertyListMutableContainers, error);
    if (!plist || CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        CFRelease(plist);
        return NewDictionary();
    }
    return static_cast<CFMutableDictionaryRef>(const_cast<void*>(plist));
}

// Creates each missing level from the top down. For "/a/b" the loop makes "/a", then "/a/b";
// searching from i + 1 skips the slash it stopped at.
bool MakeFolders(const std::string& folder)
{
    std::string partial;
    size_t i = 0;
    while (i < folder.size()) {
        size_t slash = folder.find('/', i + 1);
        if (slash == std::string::npos)
            slash = folder.size();
        partial = folder.substr(0, slash);
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        i = slash;
    }
    // EEXIST is also reported when a plain file has the name, so the final check makes sure the
    // last level really is a folder.
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Writes text to path through a temporary file in the same folder, so the old file stays
// whole until the new one is complete.
bool WriteAtomically(const std::string& path, const std::string& text)
{
    std::string folder = path.substr(0, path.find_last_of('/'));
    if (!MakeFolders(folder))
        return false;
    // mkstemp replaces the six X characters in place, so temporary then holds the real name needed
    // for the rename and the cleanup. Staying in the same folder keeps the rename within one file
    // system, where it is atomic.
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 counts as failure, so the loop cannot spin without progress.
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    // mkstemp creates the file readable by its owner only, so the mode is widened to 0644. fsync
    // comes before the rename so that the new name does not replace the old file before the data
    // has been flushed.
    ok = ok && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is closed even after an earlier
    // failure.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Finds or creates the cached domain; a null values pointer means it was never loaded. Later calls
// do not look at the disk, so changes by other processes appear only after a synchronize. The
// caller must hold the lock for as long as it uses the reference.
Domain& LoadedDomain(const std::string& path)
{
    Domain& domain = Domains()[path];
    if (!domain.values) {
        domain.values.reset(ReadDomainFile(path));
        domain.pending.reset(NewDictionary());
    }
    return domain;
}

// A retained, immutable copy of the domain's current value for key, or null.
CFPropertyListRef CopyFromDomain(const std::string& path, CFStringRef key)
{
    Domain& domain = LoadedDomain(path);
    CFTypeRef value = nullptr;
    // A pending removal is found here as kCFNull and stops the fallback to the loaded value, so a
    // removed key reads as missing before the file is written.
    if (!CFDictionaryGetValueIfPresent(domain.pending.get(), key, &value))
        value = CFDictionaryGetValue(domain.values.get(), key);
    if (!value || value == kCFNull)
        return nullptr;
    return CFPropertyListCreateDeepCopy(nullptr, value, kCFPropertyListImmutable);
}

// Records a change without touching the loaded values. Each key has one pending entry, so the last
// call wins: a set after a removal replaces the mark, and the reverse.
void SetInDomain(const std::string& path, CFStringRef key, CFPropertyListRef value)
{
    Domain& domain = LoadedDomain(path);
    if (!value) {
        CFDictionarySetValue(domain.pending.get(), key, kCFNull);
        return;
    }
    // The domain keeps its own copy: later changes to the caller's object change nothing here.
    CFPropertyListRef copy = CFPropertyListCreateDeepCopy(nullptr, value, kCFPropertyListImmutable);
    if (!copy)
        return;  // not something a property list can hold
    CFDictionarySetValue(domain.pending.get(), key, copy);
    // The dictionary retained the copy, so this gives up only the reference made here.
    CFRelease(copy);
}

// Merges into a fresh read of the file, not into the cached values, so keys written by another
// process since the last load survive unless they are also pending here. With the file at {a:1,
// b:2} and pending {b: removed, c:3}, the result is {a:1, c:3}.
bool SynchronizeDomain(const std::string& path)
{
    Domain& domain = LoadedDomain(path);
    Owned<CFMutableDictionaryRef> merged(ReadDomainFile(path));
    bool changed = CFDictionaryGetCount(domain.pending.get()) > 0;
    for (const auto& [key, value] : Cast<__CFDictionary>(domain.pending.get())->m_table) {
        if (value == kCFNull)
            CFDictionaryRemoveValue(merged.get(), key);
        else
            CFDictionarySetValue(merged.get(), key, value);
    }
    // Without pending changes nothing is written, and the call only refreshes the cached values
    // from disk.
    if (changed) {
        std::string text;
        if (!WriteXMLPropertyList(merged.get(), text) || !WriteAtomically(path, text))
            return false;  // the changes stay pending for the next try
        domain.pending.reset(NewDictionary());
    }
    // Reached only after a successful write or when there was nothing to write. On failure the old
    // values and the pending changes both stay, so reads keep giving the same answers.
    domain.values = std::move(merged);
    return true;
}

bool ValidKey(CFStringRef key) { return CFGetTypeID(key) == CFStringGetTypeID(); }

} // namespace

// Tries up to eight domains and returns the first value found, owned by the caller. The user loop
// is outermost, so the current user's global domain wins over the any-user domain of the
// application itself. A key removed in one domain does not end the search; a later domain can
// still supply it.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID)
{
    if (!ValidKey(key))
        return nullptr;
    std::lock_guard<std::mutex> guard(PreferencesLock());
    for (CFStringRef user : {kCFPreferencesCurrentUser, kCFPreferencesAnyUser})
        for (CFStringRef app : {applicationID, kCFPreferencesAnyApplication})
            for (CFStringRef host : {kCFPreferencesCurrentHost, kCFPreferencesAnyHost}) {
                std::string path;
                if (!DomainPath(app, user, host, path))
                    continue;
                if (CFPropertyListRef value = CopyFromDomain(path, key))
                    return value;
            }
    return nullptr;
}

// Accepts booleans, numbers (nonzero is true) and the six listed spellings, which are case
// sensitive: "Yes" is reported as invalid and gives false. The lock is taken and released inside
// the copy call, and the conversion works on an owned copy.
Boolean CFPreferencesGetAppBooleanValue(CFStringRef key, CFStringRef applicationID, Boolean* keyExistsAndHasValidFormat)
{
    Owned<CFPropertyListRef> value(CFPreferencesCopyAppValue(key, applicationID));
    bool valid = true;
    bool result = false;
    CFTypeID type = CFGetTypeID(value.get());
    if (type == CFBooleanGetTypeID()) {
        result = CFBooleanGetValue(static_cast<CFBooleanRef>(value.get()));
    } else if (type == CFNumberGetTypeID()) {
        SInt64 n = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value.get()), kCFNumberSInt64Type, &n);
        result = n != 0;
    } else if (type == CFStringGetTypeID()) {
        std::string text = ToUTF8(value.get());
        if (text == "YES" || text == "yes" || text == "true")
            result = true;
        else if (!(text == "NO" || text == "no" || text == "false"))
            valid = false;
    } else {
        valid = false;
    }
    if (keyExistsAndHasValidFormat)
        *keyExistsAndHasValidFormat = valid;
    return result;
}

// Accepts numbers and decimal strings; a stored boolean is invalid here. An invalid value gives 0,
// so only the flag tells it apart from a stored 0.
CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID, Boolean* keyExistsAndHasValidFormat)
{
    Owned<CFPropertyListRef> value(CFPreferencesCopyAppValue(key, applicationID));
    bool valid = false;
    CFIndex result = 0;
    CFTypeID type = CFGetTypeID(value.get());
    if (type == CFNumberGetTypeID()) {
        valid = true;
        CFNumberGetValue(static_cast<CFNumberRef>(value.get()), kCFNumberCFIndexType, &result);
    } else if (type == CFStringGetTypeID()) {
        std::string text = ToUTF8(value.get());
        char* end = nullptr;
        long n = std::strtol(text.c_str(), &end, 10);
        // The whole string must be consumed: "42" gives 42, while "42px" stops at 'p' and gives 0
        // with the flag false. An empty string is excluded separately, because strtol would also
        // stop at its terminator.
        valid = !text.empty() && end && *end == '\0';
        result = valid ? n : 0;
    }
    if (keyExistsAndHasValidFormat)
        *keyExistsAndHasValidFormat = valid;
    return result;
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID)
{
    CFPreferencesSetValue(key, value, applicationID, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
}

// Covers the four user and host combinations of this one application; the global domain is
// included only when it is the application passed in. The result is false when no combination has
// a path or when a write fails.
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID)
{
    bool ok = true;
    bool any = false;
    for (CFStringRef user : {kCFPreferencesCurrentUser, kCFPreferencesAnyUser})
        for (CFStringRef host : {kCFPreferencesCurrentHost, kCFPreferencesAnyHost}) {
            std::string path;
            if (!DomainPath(applicationID, user, host, path))
                continue;
            any = true;
            // The lock is taken for each domain in turn, so another thread may read or set values
            // between two of them.
            std::lock_guard<std::mutex> guard(PreferencesLock());
            // Only domains in use: a domain never read has nothing to merge.
            if (Domains().count(path))
                ok = SynchronizeDomain(path) && ok;
        }
    return any && ok;
}

CFPropertyListRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID, CFStringRef userName,
                                         CFStringRef hostName)
{
    std::string path;
    if (!ValidKey(key) || !DomainPath(applicationID, userName, hostName, path))
        return nullptr;
    std::lock_guard<std::mutex> guard(PreferencesLock());
    return CopyFromDomain(path, key);
}

void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID, CFStringRef userName,
                           CFStringRef hostName)
{
    std::string path;
    if (!ValidKey(key) || !DomainPath(applicationID, userName, hostName, path))
        return;
    std::lock_guard<std::mutex> guard(PreferencesLock());
    SetInDomain(path, key, value);
}

// Unlike the application-wide call, this loads the domain if it was not in use yet.
Boolean CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName)
{
    std::string path;
    if (!DomainPath(applicationID, userName, hostName, path))
        return false;
    std::lock_guard<std::mutex> guard(PreferencesLock());
    return SynchronizeDomain(path);
}

// Lists the keys as a read would see them now, pending changes included, in an array the caller
// owns; null when there are none. Loaded {a, b} with pending {b: removed, c:3} gives a and c.
CFArrayRef CFPreferencesCopyKeyList(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName)
{
    std::string path;
    if (!DomainPath(applicationID, userName, hostName, path))
        return nullptr;
    std::lock_guard<std::mutex> guard(PreferencesLock());
    Domain& domain = LoadedDomain(path);
    CFMutableArrayRef keys = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // Skips loaded keys that have a pending entry of either kind. The second loop adds those with
    // a new value, so a changed key is listed once and a removed one not at all.
    for (const auto& [key, value] : Cast<__CFDictionary>(domain.values.get())->m_table) {
        CFTypeRef pendingValue = nullptr;
        if (!CFDictionaryGetValueIfPresent(domain.pending.get(), key, &pendingValue))
            CFArrayAppendValue(keys, key);
    }
    for (const auto& [key, value] : Cast<__CFDictionary>(domain.pending.get())->m_table)
        if (value != kCFNull)
            CFArrayAppendValue(keys, key);
    if (CFArrayGetCount(keys) == 0) {
        CFRelease(keys);
        return nullptr;
    }
    return keys;
}
