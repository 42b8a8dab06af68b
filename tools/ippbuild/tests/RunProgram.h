// Runs a program with arguments (no shell) and collects its exit status and output.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ipptest {

struct Run {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string output;  // stdout and stderr together
};

inline Run RunProgram(const std::string& program, const std::vector<std::string>& args)
{
    Run result;
    FILE* capture = std::tmpfile();
    if (!capture)
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(capture), 1);
        dup2(fileno(capture), 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    std::rewind(capture);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0)
        result.output.append(buffer, n);
    std::fclose(capture);
    return result;
}

} // namespace ipptest
