// Outside programs the benchmarks compare against and the tests read back with, run without a
// shell.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// ImageMagick's convert; empty when it is not installed. convert-im6.q16 first: a plain
// "convert" may be some other program's wrapper.
inline std::string FindImageMagick()
{
    for (const char* name : {"convert-im6.q16", "convert"})
        for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
            const std::string path = std::string(dir) + name;
            if (access(path.c_str(), X_OK) == 0)
                return path;
        }
    return {};
}

// Debian's python3 (its standard library reads and writes property lists); empty when missing.
inline std::string FindPython3()
{
    for (const char* path : {"/usr/bin/python3", "/usr/local/bin/python3"})
        if (access(path, X_OK) == 0)
            return path;
    return {};
}

// Runs the program with the arguments and waits for it: its exit status, -1 when it could not
// be started or did not end normally. With an output path, the program's standard output and
// standard error go to that file (made anew).
inline int RunProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::string& outputPath = {})
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
