// dustcases: the infrared dust removal over the virtual film adapter's cases, one line each.
//
//   dustcases [-j PROCESSES] [-l LEVEL] [-o FOLDER] [-k TEXT]
//
// -l the dust removal's level (1 light, 2 standard, the default, 3 strong); -o writes each
// case's reference, before and after crops as FOLDER/<case>-*.png; -k runs only the cases whose
// name holds TEXT. Each case runs in a process of its own (the source is one per process). The
// exit status is 1 when a case repairs less than 95 % of its defect pixels or changes a pixel
// far from every defect.
#include "tools/dustcases/DustCases.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using dustcases::DustCase;
using dustcases::Outcome;

int Usage()
{
    std::fprintf(stderr, "usage: dustcases [-j PROCESSES] [-l LEVEL] [-o FOLDER] [-k TEXT]\n");
    return 2;
}

// The outcome as one line through a pipe, and back.
std::string Encode(const Outcome& o)
{
    char line[256];
    std::snprintf(line, sizeof line, "%d %u %u %zu %zu %zu %zu %d %s", o.scanned ? 1 : 0, o.width, o.height,
                  o.score.defects, o.score.repaired, o.score.far, o.score.farChanged, o.score.farWorst,
                  o.failure.c_str());
    return line;
}

Outcome Decode(const std::string& text)
{
    Outcome o;
    int scanned = 0, consumed = 0;
    if (std::sscanf(text.c_str(), "%d %u %u %zu %zu %zu %zu %d %n", &scanned, &o.width, &o.height, &o.score.defects,
                    &o.score.repaired, &o.score.far, &o.score.farChanged, &o.score.farWorst, &consumed) < 8) {
        o.failure = "the case's process ended without an answer";
        return o;
    }
    o.scanned = scanned != 0;
    o.failure = text.substr(size_t(consumed));
    while (!o.failure.empty() && (o.failure.back() == '\n' || o.failure.back() == ' '))
        o.failure.pop_back();
    return o;
}

struct Child {
    pid_t pid;
    int pipe;
    size_t index;
};

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned processes = 1;
    TW_UINT16 level = 2;
    std::string folder, filter;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "-j" || a == "-l" || a == "-o" || a == "-k") && i + 1 < argc) {
            const char* v = argv[++i];
            if (a == "-j")
                processes = unsigned(std::clamp(std::atoi(v), 1, 64));
            else if (a == "-l")
                level = TW_UINT16(std::clamp(std::atoi(v), 1, 3));
            else if (a == "-o")
                folder = v;
            else
                filter = v;
        } else {
            return Usage();
        }
    }
    if (!folder.empty())
        std::filesystem::create_directories(folder);

    std::vector<DustCase> cases;
    for (DustCase& c : dustcases::AllCases(level))
        if (filter.empty() || c.name.find(filter) != std::string::npos)
            cases.push_back(std::move(c));
    std::vector<Outcome> outcomes(cases.size());
    std::map<pid_t, Child> running;
    size_t next = 0;
    std::fflush(nullptr);
    while (next < cases.size() || !running.empty()) {
        while (next < cases.size() && running.size() < processes) {
            int fds[2];
            if (pipe(fds) != 0)
                return 2;
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                const std::string line = Encode(dustcases::RunCase(cases[next], folder)) + "\n";
                const ssize_t ignored = write(fds[1], line.data(), line.size());
                (void)ignored;
                _exit(0);
            }
            close(fds[1]);
            running[pid] = {pid, fds[0], next++};
        }
        // A child writes its one line and ends: read it whole, then reap.
        const auto first = running.begin();
        const Child child = first->second;
        running.erase(first);
        outcomes[child.index] = Decode(ReadAll(child.pipe));
        close(child.pipe);
        int status = 0;
        waitpid(child.pid, &status, 0);
    }

    std::printf("%-28s %9s %8s %8s %8s %9s %8s %6s  %s\n", "case", "pixels", "defects", "repaired", "share %",
                "far", "changed", "worst", "verdict");
    std::vector<std::string> failing;
    std::map<std::string, double> worstShare;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Outcome& o = outcomes[i];
        const dustscan::Score& s = o.score;
        const bool met = dustcases::Met(o);
        char size[32];
        std::snprintf(size, sizeof size, "%ux%u", o.width, o.height);
        std::printf("%-28s %9s %8zu %8zu %8.1f %9zu %8zu %6d  %s\n", cases[i].name.c_str(), size, s.defects,
                    s.repaired, s.Share(), s.far, s.farChanged, s.farWorst,
                    !o.scanned ? o.failure.c_str() : met ? "ok" : s.Share() < 95.0 ? "UNDER 95 %" : "CHANGED FAR");
        if (!met)
            failing.push_back(cases[i].name);
        const std::string group = cases[i].name.substr(0, cases[i].name.find("-s"));
        const auto it = worstShare.find(group);
        worstShare[group] = it == worstShare.end() ? s.Share() : std::min(it->second, s.Share());
    }
    std::printf("\nworst share per kind and resolution:\n");
    for (const auto& [group, share] : worstShare)
        std::printf("    %-20s %6.1f %%\n", group.c_str(), share);
    std::printf("\n%zu of %zu cases met (at least 95 %% of defect pixels repaired, nothing changed far from one)\n",
                cases.size() - failing.size(), cases.size());
    for (const std::string& name : failing)
        std::printf("    %s\n", name.c_str());
    return failing.empty() ? 0 : 1;
}
