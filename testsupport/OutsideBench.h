// Speed of the outside tools the benchmarks compare against, measured so that only the
// operation counts: ImageMagick's in-process -bench (the command repeated inside one process
// for one thread, then two, up to every core) with the time of the same command that only
// reads the image subtracted, under resource limits raised above the image; libvips' vips on
// its own memory-mapped format, with the time of a plain copy subtracted. Temporary files go
// to /dev/shm when it exists, so the disk does not count either. "Every core" is every core the
// benchmark may run on (taskset confines it), and a command that runs longer than
// BENCH_OUTSIDE_LIMIT seconds (default 900) is stopped and its figure left out.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/BenchImages.h"
#include "testsupport/OutsideTool.h"

extern char** environ;

namespace testsupport {

// libvips' command-line program; empty when it is not installed.
inline std::string FindVips()
{
    for (const char* path : {"/usr/bin/vips", "/usr/local/bin/vips"})
        if (access(path, X_OK) == 0)
            return path;
    return {};
}

// The cores this process may run on (parallel::AllowedCores, kept here since the benchmarks
// also build against code from before libs/parallel).
inline unsigned AllowedCores()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return unsigned(CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Seconds an outside command may run: BENCH_OUTSIDE_LIMIT when it holds a positive number.
inline double OutsideLimitSeconds()
{
    if (const char* setting = std::getenv("BENCH_OUTSIDE_LIMIT")) {
        char* end = nullptr;
        const double limit = std::strtod(setting, &end);
        if (end != setting && *end == '\0' && limit > 0)
            return limit;
    }
    return 900;
}

// What RunCapturing answers for a command stopped at the time limit.
constexpr int kOutsideTimedOut = -2;

// Runs a program with extra environment entries, its output and errors into `output`: the
// exit status, -1 when it could not be started or did not end normally, kOutsideTimedOut when
// it ran past OutsideLimitSeconds() and was stopped.
inline int RunCapturing(const std::string& path, const std::vector<std::string>& args,
                        const std::vector<std::string>& extraEnvironment, std::string* output)
{
    char name[] = "/tmp/velmora-bench-output-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return -1;
    unlink(name);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    for (const std::string& e : extraEnvironment)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    pid_t pid;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    bool ended = false, timedOut = false;
    if (spawned == 0) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration<double>(OutsideLimitSeconds());
        for (;;) {
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                ended = true;
                break;
            }
            if (done < 0)
                break;
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                timedOut = true;
                break;
            }
            usleep(5000);
        }
    }
    if (output) {
        output->clear();
        lseek(fd, 0, SEEK_SET);
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            output->append(buffer, size_t(n));
    }
    close(fd);
    if (timedOut)
        return kOutsideTimedOut;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder of its own for one benchmark's files, removed at the end.
class BenchFolder {
public:
    BenchFolder()
    {
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/velmora-bench-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    bool ok() const { return !m_path.empty(); }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// PPM (colour) or PGM (grey), 16-bit samples most significant byte first as the format has it.
inline bool WritePnm(const BenchImage& img, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << (img.channels == 3 ? "P6" : "P5") << "\n"
        << img.width << " " << img.height << "\n" << (img.bits == 8 ? 255 : 65535) << "\n";
    if (img.bits == 8) {
        out.write(reinterpret_cast<const char*>(img.bytes.data()), std::streamsize(img.bytes.size()));
    } else {
        std::vector<uint8_t> row(img.rowBytes());
        for (uint32_t y = 0; y < img.height; ++y) {
            const uint8_t* p = img.row(y);
            for (size_t i = 0; i + 1 < row.size(); i += 2) {
                row[i] = p[i + 1];
                row[i + 1] = p[i];
            }
            out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
        }
    }
    return bool(out);
}

// Seconds one operation takes with one thread and with the best number of threads.
struct OutsideSpeed {
    bool ok = false;
    std::string error;
    double oneThread = 0;
    double best = 0;
    unsigned bestThreads = 1;
};

// Per thread count (index 0: one thread) the seconds of one repetition of the command.
inline std::vector<double> ImageMagickSeconds(const std::string& tool, const BenchFolder& folder,
                                              const std::string& image,
                                              const std::vector<std::string>& operation,
                                              int repetitions, std::string* error)
{
    const std::string policy = folder.file("policy.xml");
    if (!std::filesystem::exists(policy)) {
        std::ofstream out(policy);
        out << "<policymap>\n"
               "  <policy domain=\"resource\" name=\"memory\" value=\"16GiB\"/>\n"
               "  <policy domain=\"resource\" name=\"map\" value=\"32GiB\"/>\n"
               "  <policy domain=\"resource\" name=\"area\" value=\"4GP\"/>\n"
               "  <policy domain=\"resource\" name=\"disk\" value=\"64GiB\"/>\n"
               "  <policy domain=\"resource\" name=\"width\" value=\"1MP\"/>\n"
               "  <policy domain=\"resource\" name=\"height\" value=\"1MP\"/>\n"
               "</policymap>\n";
    }
    std::vector<std::string> args{"-bench", std::to_string(repetitions), image};
    args.insert(args.end(), operation.begin(), operation.end());
    args.push_back("null:");
    std::string output;
    const std::string configure = "MAGICK_CONFIGURE_PATH=" + folder.file("");
    const int status = RunCapturing(tool, args, {configure}, &output);
    if (status == kOutsideTimedOut) {
        *error = "not measured: ImageMagick ran past the time limit";
        return {};
    }
    if (status != 0) {
        *error = "ImageMagick failed: " + output.substr(0, 200);
        return {};
    }
    // "Performance[n]: <r>i <ips>ips <efficiency>e <user>u <minutes>:<seconds>"
    std::vector<double> seconds;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("Performance[");
        if (at == std::string::npos)
            continue;
        const size_t colon = line.rfind(':');
        const size_t space = line.rfind(' ', colon);
        if (colon == std::string::npos || space == std::string::npos)
            continue;
        const double minutes = std::stod(line.substr(space + 1, colon - space - 1));
        const double elapsed = minutes * 60 + std::stod(line.substr(colon + 1));
        seconds.push_back(elapsed / repetitions);
    }
    if (seconds.empty())
        *error = "no -bench figures from ImageMagick";
    return seconds;
}

// The operation's seconds: the command with it, less the command that only reads the image.
inline OutsideSpeed MeasureImageMagick(const BenchFolder& folder, const std::string& image,
                                       const std::vector<std::string>& operation,
                                       int repetitions = 2)
{
    OutsideSpeed speed;
    const std::string tool = FindImageMagick();
    if (tool.empty()) {
        speed.error = "ImageMagick is not installed";
        return speed;
    }
    // Reading the image costs the same before every operation: measured once per image.
    static std::map<std::string, std::vector<double>> readSeconds;
    std::vector<double>& read = readSeconds[image];
    if (read.empty())
        read = ImageMagickSeconds(tool, folder, image, {}, repetitions, &speed.error);
    const std::vector<double> with =
        ImageMagickSeconds(tool, folder, image, operation, repetitions, &speed.error);
    if (read.empty() || with.empty())
        return speed;
    // A thread count whose command took no longer than reading alone says only how much the
    // read varies on a busy machine: left out.
    const size_t n = std::min(read.size(), with.size());
    speed.best = 0;
    for (size_t i = 0; i < n; ++i) {
        const double s = with[i] - read[i];
        if (s <= 0)
            continue;
        if (i == 0)
            speed.oneThread = s;
        if (speed.best == 0 || s < speed.best) {
            speed.best = s;
            speed.bestThreads = unsigned(i + 1);
        }
    }
    if (speed.oneThread == 0) {
        speed.error = "ImageMagick's operation took less time than its read varies";
        return speed;
    }
    speed.ok = true;
    return speed;
}

// The image in vips' own format beside the PNM, made once per folder.
inline std::string VipsImage(const BenchFolder& folder, const std::string& pnm,
                             const std::string& name)
{
    const std::string tool = FindVips();
    const std::string v = folder.file(name + ".v");
    if (!tool.empty() && !std::filesystem::exists(v))
        if (RunCapturing(tool, {"copy", pnm, v}, {}, nullptr) != 0)
            return {};
    return v;
}

// Best of `repetitions` wall-clock seconds of one vips command at a concurrency.
inline double VipsSeconds(const std::string& tool, const std::vector<std::string>& args,
                          unsigned concurrency, int repetitions, std::string* error)
{
    std::vector<std::string> all{"--vips-concurrency=" + std::to_string(concurrency)};
    all.insert(all.end(), args.begin(), args.end());
    double best = 1e30;
    for (int r = 0; r < repetitions; ++r) {
        std::string output;
        const auto start = std::chrono::steady_clock::now();
        const int status = RunCapturing(tool, all, {}, &output);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) {
            *error = status == kOutsideTimedOut ? "not measured: vips ran past the time limit"
                                                : "vips failed: " + output.substr(0, 200);
            return -1;
        }
        best = std::min(best, s);
    }
    return best;
}

// `vips <operation> <image> <output> <arguments>` with one thread and with every core, less
// `vips copy <image> <output>`. An operation that writes no image passes an empty output.
inline OutsideSpeed MeasureVips(const BenchFolder& folder, const std::string& vImage,
                                const std::string& operation, const std::string& output,
                                const std::vector<std::string>& arguments, int repetitions = 2)
{
    OutsideSpeed speed;
    const std::string tool = FindVips();
    if (tool.empty() || vImage.empty()) {
        speed.error = "libvips' vips is not installed";
        return speed;
    }
    std::vector<std::string> op{operation, vImage};
    if (!output.empty())
        op.push_back(output);
    op.insert(op.end(), arguments.begin(), arguments.end());
    const std::vector<std::string> copy{"copy", vImage, folder.file("copy.v")};
    const unsigned cores = AllowedCores();
    double seconds[2];
    const unsigned counts[2] = {1, cores};
    // The plain copy is the same for every operation: measured once per image and thread count.
    static std::map<std::pair<std::string, unsigned>, double> copySeconds;
    for (int i = 0; i < 2; ++i) {
        double& base = copySeconds[{vImage, counts[i]}];
        if (base <= 0)
            base = VipsSeconds(tool, copy, counts[i], repetitions, &speed.error);
        const double with = VipsSeconds(tool, op, counts[i], repetitions, &speed.error);
        if (base < 0 || with < 0)
            return speed;
        seconds[i] = with - base;
    }
    // As with ImageMagick: a figure no longer than the copy's variation is left out.
    if (seconds[0] <= 0) {
        speed.error = "vips' operation took less time than its copy varies";
        return speed;
    }
    speed.oneThread = seconds[0];
    const bool allBetter = seconds[1] > 0 && seconds[1] < seconds[0];
    speed.best = allBetter ? seconds[1] : seconds[0];
    speed.bestThreads = allBetter ? cores : 1;
    speed.ok = true;
    return speed;
}

} // namespace testsupport
