/*
 * Writes an output so that the target appears only when complete: the bytes go to a temporary file
 * in the same folder, and Commit renames it over the target. The constructor clears out leftovers
 * of dead runs, creates and locks the temporary file and registers its path for the signal
 * handler. The caller then writes to the stream and calls Commit; without that, the destructor
 * drops the file. Process number and lock together tell a leftover from a file still being
 * written.
 */
#include "OutputFile.h"

#include "TwainSession.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace twscan {
namespace {

// The temporary file of the output being written, removed by the signal handler. Only one
// output is written at a time.
char sPendingPath[PATH_MAX + 1];
// Set only after the whole path has been copied into sPendingPath, and cleared once the file is
// renamed or removed, so the handler never unlinks a half-copied name.
std::atomic<bool> sPending{false};

// Keeps to calls permitted in a signal handler. Restoring the default action and raising the
// signal again ends the process by that signal, so its parent sees the true cause.
extern "C" void RemovePendingAndDie(int signal)
{
    if (sPending.load())
        unlink(sPendingPath);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void WatchSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction action{};
        sigaction(signal, nullptr, &action);
        if (action.sa_handler == SIG_IGN)
            continue; // run under nohup: stays ignored
        action = {};
        action.sa_handler = RemovePendingAndDie;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

constexpr const char kTemporaryPrefix[] = ".~twscan-";

// The process number of a name twscan gives its temporary files (".~twscan-PID-name",
// ".~twscan-PID.pict", ".~twscan-PID.copy", and "._" before such a name for the companion of
// a transferred file); 0 for any other name.
pid_t WriterOf(const char* name)
{
    if (std::strncmp(name, "._", 2) == 0)
        name += 2;
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    if (std::strncmp(name, kTemporaryPrefix, prefix) != 0)
        return 0;
    long long pid = 0;
    const char* c = name + prefix;
    for (; *c >= '0' && *c <= '9'; ++c) {
        pid = pid * 10 + (*c - '0');
        if (pid > 0x7FFFFFFF)
            return 0;
    }
    if (c == name + prefix || (*c != '-' && *c != '.'))
        return 0;
    return pid_t(pid);
}

// Signal 0 sends nothing and only asks whether the process exists; EPERM means that it does but
// belongs to another user.
bool ProcessLives(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// Reads errno, so callers that clean up first must save it and put it back.
[[noreturn]] void Fail(const std::string& what)
{
    throw TwainError(what + ": " + std::strerror(errno), TWRC_FAILURE, TWCC_FILEWRITEERROR);
}

} // namespace

void RemoveStaleTemporaryFiles(const std::string& folder)
{
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    // closedir also closes the descriptor behind the listing; working on a copy keeps dir open for
    // the calls relative to it below.
    const int listed = dup(dir);
    DIR* entries = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            close(listed);
        close(dir);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(entries)) {
        const pid_t writer = WriterOf(entry->d_name);
        if (writer > 0 && writer != getpid() && !ProcessLives(writer))
            stale.push_back(entry->d_name);
    }
    closedir(entries);
    for (const std::string& name : stale) {
        // Only a plain file of ours, opened without following a link, that no writer holds
        // (a writer keeps a lock on its file: a process of that number elsewhere, beyond this
        // machine's view, still holds it); the name is removed, never what a link points to.
        struct stat named{}, opened{};
        if (fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != geteuid())
            continue;
        const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The device and inode comparison makes sure that the opened file is the one examined by
        // name just before, and the non-blocking lock fails if a writer still holds it.
        if (fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
            flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dir, name.c_str(), 0);
        close(fd);
    }
    close(dir);
}

// Stays in the target's folder because a rename cannot cross file systems. For process 123,
// scans/a.png becomes scans/.~twscan-123-a.png. The prefix must match kTemporaryPrefix, or
// WriterOf no longer recognises leftovers.
std::string TemporaryPathBeside(const std::string& path)
{
    const std::filesystem::path target(path);
    const std::string name = ".~twscan-" + std::to_string(getpid()) + "-" +
                             target.filename().string();
    return (target.parent_path() / name).string();
}

OutputFile::OutputFile(const std::string& path) : m_path(path)
{
    if (path == "-") {
        m_stream = stdout;
        return;
    }
    RemoveStaleTemporaryFiles(std::filesystem::path(path).parent_path().string());
    const std::string base = TemporaryPathBeside(path);
    int fd = -1;
    // A name left by an earlier run that died with our process number gets a neighbour.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        m_temporary = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        fd = open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const std::string tried = m_temporary;
        m_temporary.clear();
        Fail("cannot create " + tried);
    }
    // Held while the file is written: no other twscan takes it for a dead run's.
    flock(fd, LOCK_EX | LOCK_NB);
    m_stream = fdopen(fd, "wb");
    // The destructor does not run when a constructor throws, so the file has to be closed and
    // removed here.
    if (!m_stream) {
        const int saved = errno;
        close(fd);
        unlink(m_temporary.c_str());
        errno = saved;
        Fail("cannot write " + m_temporary);
    }
    if (m_temporary.size() <= PATH_MAX) {
        std::memcpy(sPendingPath, m_temporary.c_str(), m_temporary.size() + 1);
        sPending = true;
        WatchSignals();
    }
}

OutputFile::~OutputFile()
{
    if (!m_committed)
        Discard();
}

// May run twice, from a failed Commit and then from the destructor: the null stream prevents a
// second fclose, and unlinking a missing name does no harm.
void OutputFile::Discard()
{
    if (toStandardOutput()) {
        std::fflush(m_stream);
        return;
    }
    if (m_stream)
        std::fclose(m_stream);
    m_stream = nullptr;
    unlink(m_temporary.c_str());
    sPending = false;
}

void OutputFile::Commit()
{
    if (toStandardOutput()) {
        if (std::fflush(m_stream) != 0 || std::ferror(m_stream))
            Fail("cannot write to standard output");
        m_committed = true;
        return;
    }
    // ferror also catches an earlier failed write whose result the caller ignored. fsync comes
    // before the rename, so the target's name is not given to data that has yet to reach the disk.
    bool written = std::fflush(m_stream) == 0 && !std::ferror(m_stream) &&
                   fsync(fileno(m_stream)) == 0;
    int saved = written ? 0 : errno;
    if (std::fclose(m_stream) != 0 && written) {
        written = false;
        saved = errno;
    }
    m_stream = nullptr;
    if (!written) {
        const std::string what = "cannot write " + m_temporary;
        Discard();
        errno = saved;
        Fail(what);
    }
    if (std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        const std::string what = "cannot rename " + m_temporary + " to " + m_path;
        const int renameError = errno;
        Discard();
        errno = renameError;
        Fail(what);
    }
    // Cleared only after the rename: a signal before it still removes the temporary file, and one
    // just after it finds that name gone.
    sPending = false;
    m_committed = true;
}

bool CheckOutputFolder(const std::string& path, std::string& error)
{
    if (path == "-")
        return true;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code ignored;
    if (!std::filesystem::is_directory(folder, ignored)) {
        error = "the output folder " + folder.string() + " does not exist";
        return false;
    }
    // Creating and renaming entries takes write and search permission on the folder itself.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = "cannot write into the output folder " + folder.string() + ": " +
                std::strerror(errno);
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string& error)
{
    try {
        // If a write or Commit throws, file is destroyed before the catch block runs, so its
        // temporary file is already removed when the message is returned. A size of 0 makes an
        // empty file.
        OutputFile file(path);
        if (std::fwrite(data, 1, size, file.stream()) != size)
            throw TwainError("cannot write " + file.name() + ": " + std::strerror(errno),
                             TWRC_FAILURE, TWCC_FILEWRITEERROR);
        file.Commit();
        return true;
    } catch (const TwainError& failure) {
        error = failure.what();
        return false;
    }
}

} // namespace twscan
