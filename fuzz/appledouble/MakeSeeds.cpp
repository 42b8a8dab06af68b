// Seeds for the AppleDouble target: companions as the File Manager writes them, and a few
// damaged ones.
#include "fuzz/support/Files.h"
#include "platform/files/AppleDouble.h"

#include <cstdio>
#include <string>

using platform::files::AppleDouble;

int main(int argc, char** argv)
{
    const std::string out = fuzz::SeedFolder(argc, argv);
    std::vector<UInt8> finder(32, 0);
    finder[0] = 'T', finder[1] = 'E', finder[2] = 'X', finder[3] = 'T';
    finder[4] = 'Q', finder[5] = 'W', finder[6] = '3', finder[7] = '6';
    finder[8] = 0x04;  // has a custom icon
    std::vector<UInt8> fork = {0, 0, 1, 0, 0, 0, 1, 16, 0, 0, 0, 0, 0, 0, 0, 30};
    fork.resize(286, 0);

    AppleDouble info;
    info.Set(platform::files::kAppleDoubleFinderInfo, finder);
    AppleDouble both = info;
    both.Set(platform::files::kAppleDoubleResourceFork, fork);
    AppleDouble many = both;
    many.Set(platform::files::kAppleDoubleComment, {'s', 'c', 'a', 'n'});
    many.Set(platform::files::kAppleDoubleRealName, {'S', 'e', 't', 't', 'i', 'n', 'g', 's'});
    many.Set(platform::files::kAppleDoubleFileDates, std::vector<UInt8>(16, 0x11));
    std::vector<UInt8> longInfo = finder;
    longInfo.insert(longInfo.end(), {'A', 'T', 'T', 'R', 0, 0, 0, 0});
    AppleDouble extended;
    extended.Set(platform::files::kAppleDoubleFinderInfo, longInfo);

    bool ok = fuzz::WriteSeed(out, "finder-info", info.Serialize());
    ok &= fuzz::WriteSeed(out, "finder-info-and-fork", both.Serialize());
    ok &= fuzz::WriteSeed(out, "five-entries", many.Serialize());
    ok &= fuzz::WriteSeed(out, "extended-finder-info", extended.Serialize());
    // Damaged: a count beyond the data, entries past the end and overlapping.
    std::vector<UInt8> bad = both.Serialize();
    bad[25] = 200;
    ok &= fuzz::WriteSeed(out, "damaged-count", bad);
    bad = both.Serialize();
    bad[26 + 12 + 11] += 40;  // the fork's length
    ok &= fuzz::WriteSeed(out, "damaged-past-end", bad);
    bad = both.Serialize();
    bad[26 + 12 + 7] = bad[26 + 7];  // the fork starts where the Finder information does
    ok &= fuzz::WriteSeed(out, "damaged-overlap", bad);
    return ok ? 0 : 1;
}
