// Outside programs the benchmarks compare against, run without a shell.
#pragma once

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

// Runs the program with the arguments and waits for it: its exit status, -1 when it could not
// be started or did not end normally.
inline int RunProgram(const std::string& path, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
