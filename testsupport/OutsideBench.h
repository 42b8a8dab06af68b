// Speed of the outside tools the benchmarks compare against, measured so that only the
// operation counts: the median of five runs of ImageMagick's command less the median of five
// of the same command that only reads the image, under resource limits raised above the image;
// libvips' vips on its own memory-mapped format, less a plain copy's median. Both use as many
// threads as the benchmark has cores (taskset confines it: one, five or all of them).
// Temporary files go to /dev/shm when it exists, so the disk does not count either. A command
// that runs longer than BENCH_OUTSIDE_LIMIT seconds (default 900) is stopped and its figure
// left out.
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

// Repetitions of every timed command, ours and the outside tools', reported as their median.
constexpr int kBenchRepetitions = 5;

// Seconds one operation takes with `threads` threads: the median of kBenchRepetitions runs,
// less the median of the same number of runs that only read the image (or copy it).
struct OutsideSpeed {
    bool ok = false;
    std::string error;
    double seconds = 0;
    unsigned threads = 1;
};

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median wall-clock seconds of kBenchRepetitions runs of a command, or -1 (and *error)
// when one fails or runs past the time limit.
inline double MedianSeconds(const std::string& tool, const std::vector<std::string>& args,
                            const std::vector<std::string>& environment, const char* name,
                            std::string* error)
{
    std::vector<double> seconds;
    for (int r = 0; r < kBenchRepetitions; ++r) {
        std::string output;
        const auto start = std::chrono::steady_clock::now();
        const int status = RunCapturing(tool, args, environment, &output);
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status != 0) {
            *error = status == kOutsideTimedOut
                         ? std::string("not measured: ") + name + " ran past the time limit"
                         : std::string(name) + " failed: " + output.substr(0, 200);
            return -1;
        }
    }
    return Median(seconds);
}

// The operation's seconds from the command with it and the command without it; a figure no
// longer than the base's variation (the operation took less than the read varies on a busy
// machine) is left out.
inline OutsideSpeed Difference(double with, double base, unsigned threads, std::string error,
                               const char* name)
{
    OutsideSpeed speed;
    speed.threads = threads;
    speed.error = std::move(error);
    if (with < 0 || base < 0)
        return speed;
    speed.seconds = with - base;
    if (speed.seconds <= 0) {
        speed.error = std::string(name) + "'s operation took less time than its read varies";
        return speed;
    }
    speed.ok = true;
    return speed;
}

// ImageMagick's `convert <image> <operation> null:` with as many threads as the benchmark has
// cores, under resource limits raised above the image, less `convert <image> null:`.
inline OutsideSpeed MeasureImageMagick(const BenchFolder& folder, const std::string& image,
                                       const std::vector<std::string>& operation)
{
    const std::string tool = FindImageMagick();
    if (tool.empty())
        return Difference(-1, -1, 1, "ImageMagick is not installed", "ImageMagick");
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
    const unsigned threads = AllowedCores();
    const std::vector<std::string> environment{"MAGICK_CONFIGURE_PATH=" + folder.file(""),
                                               "MAGICK_THREAD_LIMIT=" + std::to_string(threads)};
    std::string error;
    // Reading the image costs the same before every operation: measured once per image and
    // thread count.
    static std::map<std::pair<std::string, unsigned>, double> readSeconds;
    double& read = readSeconds[{image, threads}];
    if (read <= 0)
        read = MedianSeconds(tool, {image, "null:"}, environment, "ImageMagick", &error);
    std::vector<std::string> args{image};
    args.insert(args.end(), operation.begin(), operation.end());
    args.push_back("null:");
    const double with = read < 0 ? -1 : MedianSeconds(tool, args, environment, "ImageMagick", &error);
    return Difference(with, read, threads, error, "ImageMagick");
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

// `vips <operation> <image> <output> <arguments>` on its own memory-mapped format with as many
// threads as the benchmark has cores, less `vips copy <image> <output>`. An operation that
// writes no image passes an empty output.
inline OutsideSpeed MeasureVips(const BenchFolder& folder, const std::string& vImage,
                                const std::string& operation, const std::string& output,
                                const std::vector<std::string>& arguments)
{
    const std::string tool = FindVips();
    if (tool.empty() || vImage.empty())
        return Difference(-1, -1, 1, "libvips' vips is not installed", "vips");
    const unsigned threads = AllowedCores();
    const std::string concurrency = "--vips-concurrency=" + std::to_string(threads);
    std::vector<std::string> op{concurrency, operation, vImage};
    if (!output.empty())
        op.push_back(output);
    op.insert(op.end(), arguments.begin(), arguments.end());
    std::string error;
    // The plain copy is the same for every operation: measured once per image and thread count.
    static std::map<std::pair<std::string, unsigned>, double> copySeconds;
    double& base = copySeconds[{vImage, threads}];
    if (base <= 0)
        base = MedianSeconds(tool, {concurrency, "copy", vImage, folder.file("copy.v")}, {}, "vips", &error);
    const double with = base < 0 ? -1 : MedianSeconds(tool, op, {}, "vips", &error);
    return Difference(with, base, threads, error, "vips");
}

} // namespace testsupport
