// The guard helper run as a child process (fork and exec), talked to through pipes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace sollarytest {

class HelperProcess {
public:
    explicit HelperProcess(std::vector<std::string> args)
    {
        signal(SIGPIPE, SIG_IGN); // a helper that has ended must not end the test
        int toChild[2], fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            std::vector<char*> argv;
            std::string program = SOLLARY_GUARD_HELPER;
            argv.push_back(program.data());
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_input = toChild[1];
        m_output = fdopen(fromChild[0], "r");
    }
    ~HelperProcess()
    {
        Release();
        Wait();
        if (m_output)
            fclose(m_output);
    }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // The next line the helper writes, without its newline ("" at the end).
    std::string ReadLine()
    {
        char line[256];
        if (!m_output || !fgets(line, sizeof line, m_output))
            return {};
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    // Lets a holding helper close its source.
    void Release()
    {
        if (m_input >= 0) {
            (void)!write(m_input, "\n", 1);
            close(m_input);
            m_input = -1;
        }
    }
    void Kill()
    {
        if (m_pid > 0)
            kill(m_pid, SIGKILL);
        Wait();
    }
    int Wait()
    {
        if (m_pid <= 0)
            return m_status;
        waitpid(m_pid, &m_status, 0);
        m_pid = -1;
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    FILE* m_output = nullptr;
    int m_status = -1;
};

} // namespace sollarytest
