// framecases: the frame search over the virtual film adapter's cases, one line each.
//
//   framecases [-j THREADS] [-o FOLDER] [-k TEXT] [-v] FRAMES_FILE
//   framecases --batch TWSCAN STAGE_ROOT [-r DPI] [--all] [-j RUNS] [-o FOLDER] [-k TEXT] FRAMES_FILE
//
// FRAMES_FILE is the installed frame-detection parameter file; -o writes every case's preview with
// the boxes found (red positive, green negative) and the true frames' corners (blue) as FOLDER/
// <case>.png; -k runs only the cases whose name holds TEXT; -v describes the search's steps on
// each case that is not exact (its strips, gaps and candidate frames) after the table. The exit
// status is 1 when a goal is not met.
//
// --batch scans the cases (a stated subset, or --all of them) through the scan client TWSCAN with
// a copy of the staged tree STAGE_ROOT, RUNS at a time, the frames delivered at DPI (100), and
// compares each delivered file with the scene's frames; -o keeps the files in FOLDER/<case>/.
#include "tools/framecases/BatchCases.h"
#include "tools/framecases/FrameCases.h"

#include "framework/detection/CapsParameterFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using framecases::CaseScore;
using framecases::FrameCase;

struct MutexLock final : framecases::SearchLock {
    std::mutex mutex;
    void lock() override { mutex.lock(); }
    void unlock() override { mutex.unlock(); }
};

// Inner gaps per strip, "usual/narrow" where the narrow filter was read too.
std::string Counts(const std::vector<int>& v, const std::vector<int>& narrow)
{
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        s += (i ? "," : "") + std::to_string(v[i]);
        if (i < narrow.size())
            s += "/" + std::to_string(narrow[i]);
    }
    return s.empty() ? "-" : s;
}

bool Under3(const FrameCase& c)
{
    return std::any_of(c.options.exposureStops.begin(), c.options.exposureStops.end(), [](double s) { return s <= -3; });
}

// The three goals over a table, with the cases that miss each.
struct Goals {
    std::vector<std::string> offBy, across, missedUnder;

    void Add(const FrameCase& c, bool exact, int acrossTwo, int missed)
    {
        if (framecases::GapMm(c) >= 0.5 && !exact)
            offBy.push_back(c.name);
        if (acrossTwo > 0)
            across.push_back(c.name);
        if (Under3(c) && missed > 0)
            missedUnder.push_back(c.name);
    }
    // Prints them; true when all are met.
    bool Print(const char* acrossText) const
    {
        auto goal = [](const char* text, const std::vector<std::string>& failing) {
            std::printf("%-58s %s\n", text, failing.empty() ? "met" : "NOT MET:");
            for (const std::string& name : failing)
                std::printf("    %s\n", name.c_str());
        };
        goal("gaps of 0.5 mm and more: every frame exact", offBy);
        goal(acrossText, across);
        goal("3 stops under: no frame missed", missedUnder);
        return offBy.empty() && across.empty() && missedUnder.empty();
    }
};

int Usage()
{
    std::fprintf(stderr, "usage: framecases [-j THREADS] [-o FOLDER] [-k TEXT] [-v] FRAMES_FILE\n"
                         "       framecases --batch TWSCAN STAGE_ROOT [-r DPI] [--all] [-j RUNS] [-o FOLDER] [-k TEXT] FRAMES_FILE\n");
    return 2;
}

std::string Worst(double mm, int frame)
{
    char text[32];
    if (frame >= 0)
        std::snprintf(text, sizeof text, "%5.2f #%d", mm, frame + 1);
    else
        std::snprintf(text, sizeof text, "-");
    return text;
}

// The batch table: each case through the scan client beside the frame search's verdict on it.
int BatchTable(const std::vector<FrameCase>& cases, const framecases::BatchSetup& setup, unsigned runs)
{
    std::vector<framecases::BatchScore> scores(cases.size());
    std::vector<CaseScore> searched(cases.size());
    MutexLock lock;
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < runs; ++t)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < cases.size();) {
                searched[i] = framecases::RunCase(cases[i], "", &lock);
                scores[i] = framecases::RunBatchCase(cases[i], setup);
            }
        });
    for (std::thread& w : workers)
        w.join();

    std::printf("%-34s %6s %9s %6s %6s %5s %5s %9s %9s %6s %-14s %s\n", "case", "frames", "delivered", "missed",
                "across", "extra", "blank", "size mm", "place mm", "secs", "search", "verdict");
    int exact = 0;
    Goals goals;
    double seconds = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const framecases::BatchScore& s = scores[i];
        const FrameCase& c = cases[i];
        std::string verdict = s.error;
        if (verdict.empty() && !s.Exact()) {
            if (s.missed)
                verdict += std::to_string(s.missed) + " missed; ";
            if (s.acrossTwo)
                verdict += std::to_string(s.acrossTwo) + " across two frames; ";
            if (s.extra)
                verdict += std::to_string(s.extra) + " on no frame; ";
            if (s.worstSizeMm > 1 || s.worstPlaceMm > 1)
                verdict += "frame " + std::to_string(s.worstFrame + 1) + " off; ";
            if (verdict.size() >= 2)
                verdict.resize(verdict.size() - 2);
        }
        const std::string search = searched[i].Exact() ? "ok " + std::to_string(searched[i].found)
                                                       : "not ok " + std::to_string(searched[i].found);
        std::printf("%-34s %6d %9d %6d %6d %5d %5d %9s %9s %6.0f %-14s %s\n", c.name.c_str(), s.expected, s.delivered,
                    s.missed, s.acrossTwo, s.extra, s.blank, Worst(s.worstSizeMm, s.worstFrame).c_str(),
                    Worst(s.worstPlaceMm, s.worstFrame).c_str(), s.seconds, search.c_str(),
                    s.Exact() ? "ok" : verdict.c_str());
        exact += s.Exact();
        seconds += s.seconds;
        goals.Add(c, s.Exact(), s.acrossTwo, s.missed);
    }
    std::printf("\n%d of %zu cases exact (every frame delivered once, its size and each side within 1 mm, nothing "
                "else); %.0f s of scanning, %.0f s a case\n",
                exact, cases.size(), seconds, cases.empty() ? 0.0 : seconds / double(cases.size()));
    return goals.Print("no file across two frames") ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::string folder, filter, framesFile;
    bool verbose = false, batch = false, allCases = false;
    framecases::BatchSetup setup;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "-j" || a == "-o" || a == "-k" || a == "-r") && i + 1 < argc) {
            const char* v = argv[++i];
            if (a == "-j")
                threads = unsigned(std::clamp(std::atoi(v), 1, 64));
            else if (a == "-o")
                folder = v;
            else if (a == "-r")
                setup.resolution = std::clamp(std::atoi(v), 25, 1600);
            else
                filter = v;
        } else if (a == "--batch" && i + 2 < argc) {
            batch = true;
            setup.twscan = argv[++i];
            setup.stageRoot = argv[++i];
        } else if (a == "--all") {
            allCases = true;
        } else if (a == "-v") {
            verbose = true;
        } else if (!a.empty() && a[0] != '-' && framesFile.empty()) {
            framesFile = a;
        } else {
            return Usage();
        }
    }
    if (framesFile.empty())
        return Usage();

    std::FILE* file = std::fopen(framesFile.c_str(), "r");
    if (!file) {
        std::fprintf(stderr, "framecases: cannot open %s\n", framesFile.c_str());
        return 2;
    }
    auto seen = std::make_unique<caps::CapsKeysSeen>();
    const caps::CapsReadReport report = caps::ReadCapsParameterFile(file, caps::param, *seen);
    std::fclose(file);
    if (report.status != caps::CapsReadStatus::ok) {
        std::fprintf(stderr, "framecases: %s refused, line %d: %s\n", framesFile.c_str(), report.line, report.reason);
        return 2;
    }
    if (!folder.empty())
        std::filesystem::create_directories(folder);

    std::vector<FrameCase> cases;
    for (FrameCase& c : batch && !allCases ? framecases::BatchCases() : framecases::AllCases())
        if (filter.empty() || c.name.find(filter) != std::string::npos)
            cases.push_back(std::move(c));
    if (batch) {
        setup.keep = folder;
        return BatchTable(cases, setup, threads);
    }
    std::vector<CaseScore> scores(cases.size());
    MutexLock lock;
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < cases.size();)
                scores[i] = framecases::RunCase(cases[i], folder.empty() ? "" : folder + "/" + cases[i].name + ".png", &lock);
        });
    for (std::thread& w : workers)
        w.join();

    std::printf("%-34s %6s %6s %5s %6s %6s %5s %5s %9s %6s %-11s %-11s %s\n", "case", "holder", "frames", "found",
                "missed", "across", "extra", "wrong", "worst mm", "strips", "gaps pos", "gaps neg", "verdict");
    int exact = 0;
    Goals goals;
    for (size_t i = 0; i < cases.size(); ++i) {
        const CaseScore& s = scores[i];
        const FrameCase& c = cases[i];
        char worst[32];
        if (s.worstFrame >= 0)
            std::snprintf(worst, sizeof worst, "%5.2f #%d", s.worstErrorMm, s.worstFrame + 1);
        else
            std::snprintf(worst, sizeof worst, "-");
        std::printf("%-34s %6d %6d %5d %6d %6d %5d %5d %9s %6d %-11s %-11s %s\n", c.name.c_str(), s.holder, s.expected,
                    s.found, s.missed, s.acrossTwo, s.extra, s.wrongReading, worst, s.strips, Counts(s.positiveGaps, s.narrowPositiveGaps).c_str(),
                    Counts(s.negativeGaps, s.narrowNegativeGaps).c_str(), s.Exact() ? "ok" : framecases::Cause(c, s).c_str());
        exact += s.Exact();
        goals.Add(c, s.Exact(), s.acrossTwo, s.missed);
    }
    std::printf("\n%d of %zu cases exact (every frame found once within 1 mm, its own stock and format, nothing else)\n",
                exact, cases.size());
    const bool met = goals.Print("no box across two frames");
    if (verbose) {
        std::printf("\n");
        for (size_t i = 0; i < cases.size(); ++i)
            if (!scores[i].Exact())
                framecases::DescribeSearch(cases[i], stdout);
    }
    return met ? 0 : 1;
}
