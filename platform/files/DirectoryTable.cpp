/*
 * Gives folders numeric ids and finds folders again by id, from a per-volume table held in memory
 * and mirrored in a text file. Every lookup first goes through Refresh, which parses the file
 * again if it has changed. Changes take g_mutex, then the file lock, then refresh once more, edit
 * both maps and write the result through Persist. Keeping that order matters: an edit made before
 * the refresh could be lost when Parse rebuilds the maps.
 */
#include "platform/files/DirectoryTable.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/MacErrors.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/MacFiles.h"
#include "platform/files/MacNames.h"

namespace platform::files {

namespace {

// First line of the file; Parse drops the whole content when it differs.
constexpr char kHeader[] = "VelmoraDirectoryIDs 1";
constexpr SInt32 kFirstAssignedID = 16;  // ids below 16 are reserved, as on HFS
constexpr size_t kMaxTableBytes = 64u << 20;

// One volume's table. byID and byPath mirror each other and must be changed together. next is 64
// bits wide so that it can step past INT32_MAX, which marks the ids as used up. inode, size and
// modified describe the file as last read or written; size -1 matches no real file, so one that
// appears later gets read.
struct Table {
    std::map<SInt32, std::string> byID;
    std::map<std::string, SInt32> byPath;
    SInt64 next = kFirstAssignedID;
    bool loaded = false;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
};

std::recursive_mutex g_mutex;
std::map<std::string, Table> g_tables;  // by volume root

std::string StateFolder(const Volume& volume) { return JoinPath(volume.root, std::string(kVolumeStateFolder)); }
std::string TablePath(const Volume& volume) { return StateFolder(volume) + "/DirectoryIDs"; }

// Keeps each record on one line with one separating tab. The backslash is doubled as well,
// otherwise a name holding a backslash followed by "n" would come back with a newline.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// Reverses Escape and fails on anything Escape cannot produce: an unknown escape or a lone
// backslash at the end. out may then hold a partial result.
bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        if (text[i] == '\\')
            out += '\\';
        else if (text[i] == 'n')
            out += '\n';
        else if (text[i] == 't')
            out += '\t';
        else
            return false;
    }
    return true;
}

// A recorded path must be a plain relative path: no empty, "." or ".." components.
bool PlausibleRelative(const std::string& rel)
{
    if (rel.empty() || rel.front() == '/' || rel.back() == '/')
        return false;
    size_t i = 0;
    // For "a/b" the parts are [0,1) and [2,3), then i becomes 4 and the loop ends. In "a//b" the
    // second part is empty, so the path is refused.
    while (i <= rel.size()) {
        size_t j = rel.find('/', i);
        if (j == std::string::npos)
            j = rel.size();
        std::string_view part(rel.data() + i, j - i);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos)
            return false;
        i = j + 1;
    }
    return true;
}

// Rebuilds the table from the file text, skipping lines it cannot use. After the header, "next
// 20", id 16 and id 25, next ends at 26, since a record can only push it up.
void Parse(const std::string& text, Table& table)
{
    table.byID.clear();
    table.byPath.clear();
    table.next = kFirstAssignedID;
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (first) {
            first = false;
            if (line != kHeader)
                return;  // not ours: start afresh rather than trust it
            continue;
        }
        // The stored counter keeps removed ids retired: if 25 was the highest and its folder is
        // gone, "next 26" still stops 25 from being given out again.
        if (line.substr(0, 5) == "next ") {
            SInt64 next = 0;
            auto [p, ec] = std::from_chars(line.data() + 5, line.data() + line.size(), next);
            if (ec == std::errc() && p == line.data() + line.size() && next > table.next)
                table.next = next;
            continue;
        }
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            continue;
        SInt64 id = 0;
        auto [p, ec] = std::from_chars(line.data(), line.data() + tab, id);
        std::string rel;
        // The number must fill everything before the tab, so "16x" is refused, and it must lie
        // between 16 and INT32_MAX.
        if (ec != std::errc() || p != line.data() + tab || id < kFirstAssignedID || id > INT32_MAX ||
            !Unescape(line.substr(tab + 1), rel) || !PlausibleRelative(rel))
            continue;
        // The first record wins for a repeated id or path, which keeps the two maps one to one.
        if (table.byID.count(SInt32(id)) || table.byPath.count(rel))
            continue;
        table.byID[SInt32(id)] = rel;
        table.byPath[rel] = SInt32(id);
        if (id + 1 > table.next)
            table.next = id + 1;
    }
}

// Re-reads the table when the file changed since it was read (another process, another run).
void Refresh(const Volume& volume, Table& table)
{
    struct stat st;
    // Without a file the table in memory stands, including ids that could not be written.
    if (stat(TablePath(volume).c_str(), &st) != 0) {
        if (!table.loaded) {
            table.loaded = true;
            table.size = -1;
        }
        return;
    }
    // A file replaced by another gets a new inode, so a change shows even if size and time happen
    // to match.
    if (table.loaded && st.st_ino == table.inode && st.st_size == table.size &&
        st.st_mtim.tv_sec == table.modified.tv_sec && st.st_mtim.tv_nsec == table.modified.tv_nsec)
        return;
    std::vector<UInt8> bytes;
    if (st.st_size > off_t(kMaxTableBytes) || ReadWholeFile(TablePath(volume), bytes, kMaxTableBytes) != noErr)
        return;  // keep what we know
    Parse(std::string(bytes.begin(), bytes.end()), table);
    table.loaded = true;
    table.inode = st.st_ino;
    table.size = st.st_size;
    table.modified = st.st_mtim;
}

OSErr Save(const Volume& volume, Table& table)
{
    std::string text = std::string(kHeader) + "\nnext " + std::to_string(table.next) + "\n";
    for (const auto& [id, rel] : table.byID)
        text += std::to_string(id) + "\t" + Escape(rel) + "\n";
    OSErr err = WriteFileAtomically(TablePath(volume), std::vector<UInt8>(text.begin(), text.end()));
    struct stat st;
    // Remembers our own write, so the next Refresh does not parse it again.
    if (err == noErr && stat(TablePath(volume).c_str(), &st) == 0) {
        table.inode = st.st_ino;
        table.size = st.st_size;
        table.modified = st.st_mtim;
    }
    return err;
}

// Holds the cross-process lock of a volume's table while it is changed.
class TableLock {
public:
    // The lock has its own file because the table file is replaced when rewritten, and a lock on
    // the old one would not hold back a process opening the new one. Take g_mutex first and never
    // nest two locks on one volume: each open has its own flock, so the second would wait for the
    // first forever.
    explicit TableLock(const Volume& volume)
    {
        // The folder usually exists already; if it cannot be made, the open below fails too.
        mkdir(StateFolder(volume).c_str(), 0755);
        m_fd = open((StateFolder(volume) + "/DirectoryIDs.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd >= 0)
            while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~TableLock()
    {
        // Closing the descriptor releases the lock.
        if (m_fd >= 0)
            close(m_fd);
    }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    int m_fd = -1;
};

// A table that cannot be written (a read-only root) still answers ids for this process.
OSErr Persist(const Volume& volume, Table& table)
{
    OSErr err = Save(volume, table);
    if (err == afpAccessDenied || err == wPrErr)
        return noErr;
    return err;
}

} // namespace

OSErr DirectoryIDForPath(const Volume& volume, const std::string& relative, SInt32& dirID)
{
    // The volume root has a fixed id and never enters the table.
    if (relative.empty()) {
        dirID = fsRtDirID;
        return noErr;
    }
    std::lock_guard guard(g_mutex);
    Table& table = g_tables[volume.root];
    Refresh(volume, table);  // another process may have moved or removed folders
    if (auto it = table.byPath.find(relative); it != table.byPath.end()) {
        dirID = it->second;
        return noErr;
    }
    // Not known yet, so take the lock and look again: another process may have recorded the folder
    // between the first look and the lock.
    TableLock lock(volume);
    Refresh(volume, table);
    if (auto it = table.byPath.find(relative); it != table.byPath.end()) {
        dirID = it->second;
        return noErr;
    }
    // INT32_MAX itself can still be assigned; after that next is 2147483648 and no id is left.
    if (table.next > INT32_MAX)
        return dirFulErr;
    const SInt32 id = SInt32(table.next++);
    table.byID[id] = relative;
    table.byPath[relative] = id;
    // Undoes both maps, so memory holds no id the file lacks. next stays advanced, and dirID is
    // untouched.
    if (OSErr err = Persist(volume, table); err != noErr) {
        table.byID.erase(id);
        table.byPath.erase(relative);
        return err;
    }
    dirID = id;
    return noErr;
}

OSErr PathForDirectoryID(const Volume& volume, SInt32 dirID, std::string& relative)
{
    if (dirID == fsRtDirID) {
        relative.clear();
        return noErr;
    }
    std::lock_guard guard(g_mutex);
    Table& table = g_tables[volume.root];
    // Reading needs no file lock, since the table file is replaced whole. An unknown id is never
    // assigned here.
    Refresh(volume, table);
    auto it = table.byID.find(dirID);
    if (it == table.byID.end())
        return dirNFErr;
    relative = it->second;
    return noErr;
}

void DirectoryMoved(const Volume& volume, const std::string& fromRelative, const std::string& toRelative)
{
    std::lock_guard guard(g_mutex);
    Table& table = g_tables[volume.root];
    TableLock lock(volume);
    Refresh(volume, table);
    // Collected first, because the second loop may erase records from byID, which must not happen
    // while walking it.
    std::map<SInt32, std::string> moved;
    for (const auto& [id, rel] : table.byID) {
        if (rel == fromRelative)
            moved[id] = toRelative;
        else if (rel.size() > fromRelative.size() && rel.compare(0, fromRelative.size(), fromRelative) == 0 &&
                 rel[fromRelative.size()] == '/')
            moved[id] = toRelative + rel.substr(fromRelative.size());
    }
    if (moved.empty())
        return;
    for (const auto& [id, rel] : moved) {
        table.byPath.erase(table.byID[id]);
        // A stale record of a folder that once lived at the new place gives way.
        if (auto old = table.byPath.find(rel); old != table.byPath.end())
            table.byID.erase(old->second);
        table.byID[id] = rel;
        table.byPath[rel] = id;
    }
    Persist(volume, table);
}

void DirectoryRemoved(const Volume& volume, const std::string& relative)
{
    std::lock_guard guard(g_mutex);
    Table& table = g_tables[volume.root];
    TableLock lock(volume);
    Refresh(volume, table);
    // An unrecorded folder needs no rewrite of the file.
    auto it = table.byPath.find(relative);
    if (it == table.byPath.end())
        return;
    table.byID.erase(it->second);
    table.byPath.erase(it);
    Persist(volume, table);
}

void ForgetDirectoryTables()
{
    std::lock_guard guard(g_mutex);
    // The next call starts with an unloaded table and reads the file again.
    g_tables.clear();
}

} // namespace platform::files
