#include "SourceList.h"

#include "platform/core/Trace.h"
#include "platform/twain/TwainStrings.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace twscan {
namespace {

// The version as the source writes it ("1.0.2"); the numbers are a packed form of it that
// loses the bug-fix digit, so they stand in only when the source gives no text.
std::string VersionText(const TW_VERSION& version)
{
    const std::string info = TwString(version.Info);
    if (!info.empty())
        return info;
    return std::to_string(version.MajorNum) + "." + std::to_string(version.MinorNum);
}

// No TWAIN capability says which device a source is driving, but the USB transport names the
// one it opened in the process's trace; it is caught while the source opens.
constexpr const char* kOpenedPrefix = "Pondrel: opened ";
std::mutex sCaughtLock;
std::vector<std::string> sCaught;

void CatchOpenedDevice(const char* line)
{
    if (std::strncmp(line, kOpenedPrefix, std::strlen(kOpenedPrefix)) != 0)
        return;
    std::lock_guard lock(sCaughtLock);
    sCaught.emplace_back(line + std::strlen(kOpenedPrefix));
}

struct StCatchTrace {
    StCatchTrace()
    {
        std::lock_guard lock(sCaughtLock);
        sCaught.clear();
        SetTraceCatcher(&CatchOpenedDevice);
    }
    ~StCatchTrace() { SetTraceCatcher(nullptr); }
    // The device the transport opened last, or "".
    std::string Last() const
    {
        std::lock_guard lock(sCaughtLock);
        return sCaught.empty() ? std::string() : sCaught.back();
    }
};

} // namespace

std::string Describe(const TW_IDENTITY& identity)
{
    return TwString(identity.ProductName) + " (" + TwString(identity.Manufacturer) + ", " +
           TwString(identity.ProductFamily) + ", version " + VersionText(identity.Version) +
           ", TWAIN " + std::to_string(identity.ProtocolMajor) + "." +
           std::to_string(identity.ProtocolMinor) + ")";
}

void ListSources(TwainSession& session)
{
    const std::vector<TW_IDENTITY> sources = session.ListSources();
    if (sources.empty())
        std::fprintf(stderr, "twscan: no TWAIN data sources found\n");
    for (const TW_IDENTITY& identity : sources) {
        std::printf("%s\n", Describe(identity).c_str());
        std::fflush(stdout);
        std::string scanner;
        try {
            StCatchTrace catcher;
            session.OpenSource(identity);
            scanner = catcher.Last();
            session.CloseSource();
        } catch (const TwainError& error) {
            std::printf("  not opened: %s\n", error.what());
            continue;
        }
        if (!scanner.empty())
            std::printf("  scanner: %s\n", scanner.c_str());
    }
}

} // namespace twscan
