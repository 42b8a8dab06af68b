// Many whole sessions of an outside client in one process, through our Data Source Manager on
// the whole driver and the virtual scanner (its clock sped up, and with it the driver's own
// device waits, each still made): the process's descriptors and mappings stay flat.
#include "ScanClient.h"
#include "VirtualScannerProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// AddressSanitizer's own records grow with every load of an instrumented library, and each
// session loads the bundle, the framework and the device module anew (at new addresses): the
// globals it registers (kept for good), the allocation stacks (new stacks at every load), and
// the freed blocks its quarantine keeps mapped (256 MB by default, a large block a mapping of
// its own). Those would hide the driver's mappings, so this program keeps none of them; the
// other scan programs run the same code with them. ASAN_OPTIONS still overrides this.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "report_globals=0:malloc_context_size=0:quarantine_size_mb=16";
}
#endif

namespace {

using scantest::Client;
namespace fs = std::filesystem;

struct Footprint {
    int descriptors = 0;
    int fileMappings = 0;      // mappings of files: the libraries, mapped files
    int anonymousMappings = 0; // thread stacks, the allocator's memory
    size_t anonymousBytes = 0; // of those accessible, below a terabyte (not the sanitizer's shadow)
    size_t heapBytes = 0;      // live heap blocks, where the allocator says (AddressSanitizer)
};

Footprint Measure()
{
    Footprint now;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++now.descriptors;
    if (std::FILE* maps = std::fopen("/proc/self/maps", "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, maps)) {
            unsigned long from = 0, to = 0;
            char access[8] = "", path[4096] = "";
            if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %4095s", &from, &to, access, path) < 3)
                continue;
            if (path[0] == '/') {
                ++now.fileMappings;
                continue;
            }
            ++now.anonymousMappings;
            if (access[0] == 'r' && to - from < (1ul << 40))
                now.anonymousBytes += to - from;
        }
        std::fclose(maps);
    }
#if defined(__SANITIZE_ADDRESS__)
    now.heapBytes = __sanitizer_get_current_allocated_bytes();
#endif
    return now;
}

void Print(int session, const Footprint& f)
{
    std::printf("session %3d: %d descriptors, %d file and %d anonymous mappings (%zu KB), heap %zu KB\n", session,
                f.descriptors, f.fileMappings, f.anonymousMappings, f.anonymousBytes >> 10, f.heapBytes >> 10);
    std::fflush(stdout);
}

// 150 times: the manager and the source opened, one small scan (100 x 50 grey pixels), the
// source and the manager closed. After the first sessions have warmed the process up, no
// descriptor and no mapped file stays behind (the source's bundle, its framework and device
// module, the device connection, the temporary files all go with each close), and the live heap
// and the anonymous mappings (thread stacks among them) stay where they were, but for the
// allocator's slack.
TEST(OutsideClientSessions, OneHundredAndFiftySessionsLeaveDescriptorsAndMappingsFlat)
{
    Client client;
    const auto scanner = scantest::TheVirtualScanner();
    ASSERT_TRUE(scanner);
    scantest::Unpace(*scanner);
    constexpr int kSessions = 150, kWarmUp = 10;
    Footprint warm;
    const auto start = std::chrono::steady_clock::now();
    for (int session = 1; session <= kSessions; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        ASSERT_TRUE(client.Open()) << client.m_openCondition;
        scantest::SmallArea(client, TWPT_GRAY, 8);
        const scantest::Scan scan = client.TakeImage();
        ASSERT_EQ(scan.rc, TWRC_XFERDONE) << scan.condition;
        ASSERT_EQ(scan.info.ImageLength, 50);
        const auto [source, manager] = client.CloseSourceAndManager();
        ASSERT_EQ(source, TWRC_SUCCESS);
        ASSERT_EQ(manager, TWRC_SUCCESS);
        scanner->clearRequestLog(); // the virtual scanner's record of the requests (the test's)
        const Footprint now = Measure();
        if (session % 10 == 0)
            Print(session, now);
        if (session < kWarmUp)
            continue;
        if (session == kWarmUp)
            warm = now;
        ASSERT_EQ(now.descriptors, warm.descriptors);
        ASSERT_EQ(now.fileMappings, warm.fileMappings);
    }
    const Footprint end = Measure();
    EXPECT_LE(end.anonymousMappings, warm.anonymousMappings + 16);
    EXPECT_LE(end.anonymousBytes, warm.anonymousBytes + (16u << 20));
    EXPECT_LE(end.heapBytes, warm.heapBytes + (1u << 20));
    std::printf("%.1f s a session\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kSessions);
}

} // namespace
