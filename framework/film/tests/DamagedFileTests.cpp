// Damaged files through our Data Source Manager on the virtual scanner (unpaced, small scans).
// The files installed with the driver, which it cannot make again (the image-processing
// parameter file, the gamma and masking files, the tone records): damaged, the source does not
// open, the alert names the file, and once the file is whole again the source opens and scans.
// The files the driver writes itself (the calibration file of the 800-dpi class and the
// calibration mark, each with its CRC-32 beside it): damaged, the next scan is not spoilt by
// them; it completes, its picture and its start on the glass are a sound scan's, and the file
// is written whole again with its sum.
#include "FaultScanSupport.h"

#include "platform/alerts/AlertsTestAPI.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace damaged_file_tests {

namespace fs = std::filesystem;
using namespace fault_scan;

using Bytes = std::vector<UInt8>;

Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

void WriteAll(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    bool driverFiles = true;  // tried on the driver's files too (else one like it is)
};

Bytes Noise(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (UInt8& b : bytes)
        b = UInt8(random());
    return bytes;
}

// What befalls a file of any kind: its contents lost (zeroed, noise, all ones), cut short, one
// byte more, many times its length, emptied. (A value changed inside a table of an installed
// file that keeps the file's rules is not seen: the driver does not write those files, so no sum
// stands beside them; the rules are held by ParamFilesInstalledTests.)
const Damage kAnyFile[] = {
    {"zeroed", [](Bytes& b) { std::fill(b.begin(), b.end(), 0); }},
    {"noise", [](Bytes& b) { b = Noise(b.size(), 90); }},
    {"all ones", [](Bytes& b) { std::fill(b.begin(), b.end(), 0xFF); }, false},
    {"cut to half", [](Bytes& b) { b.resize(b.size() / 2); }},
    {"a byte more", [](Bytes& b) { b.push_back(0); }, false},
    {"ten times as long", [](Bytes& b) { b.resize(b.size() * 10, 0x5A); }},
    {"empty", [](Bytes& b) { b.clear(); }},
};

// The parameter file's own damages: its header's version, file size and module count, and a
// module's offset in the directory (little-endian words).
void Add32(Bytes& b, size_t at, UInt32 add)
{
    UInt32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= UInt32(b[at + i]) << (8 * i);
    v += add;
    for (int i = 0; i < 4; ++i)
        b[at + i] = UInt8(v >> (8 * i));
}
const Damage kParameterFile[] = {
    {"another version", [](Bytes& b) { Add32(b, 8, 0x10000); }},
    {"a file size off by 4", [](Bytes& b) { Add32(b, 12, 4); }},
    {"a module more", [](Bytes& b) { Add32(b, 16, 1); }},
    {"a module fewer", [](Bytes& b) { Add32(b, 16, UInt32(-1)); }},
    {"the first module's offset moved", [](Bytes& b) { Add32(b, 24 + 8, 16); }},
};

struct Installed {
    const char* file;
    bool parameterFile = false;
};
void PrintTo(const Installed& i, std::ostream* out) { *out << i.file; }

const Installed kInstalled[] = {
    {"Velmora 5710K IPP.dat", true},
    {"Velmora 5710K Flatbed Gamma.dat"},
    {"Velmora 5710K Negative Gamma.dat"},
    {"Velmora 5710K Positive Gamma.dat"},
    {"Velmora 5710K Param.dat"},
};

class InstalledFileDamaged : public ::testing::TestWithParam<Installed> {};

TEST_P(InstalledFileDamaged, TheSourceRefusesToOpenNamingItUntilItIsWhole)
{
    const Installed& installed = GetParam();
    Client client;
    const auto scanner = scantest::TheVirtualScanner();
    ASSERT_TRUE(scanner);
    scantest::Unpace(*scanner);
    const fs::path file = client.root().root() / "Library/Preferences/Velmora 5710K" / installed.file;
    const Bytes whole = ReadAll(file);
    ASSERT_FALSE(whole.empty()) << file;

    std::vector<const Damage*> damages;
    for (const Damage& d : kAnyFile)
        damages.push_back(&d);
    if (installed.parameterFile)
        for (const Damage& d : kParameterFile)
            damages.push_back(&d);
    for (const Damage* damage : damages) {
        SCOPED_TRACE(damage->name);
        Bytes damaged = whole;
        damage->apply(damaged);
        WriteAll(file, damaged);
        alerts_test::Reset();
        const auto started = scantest::FullWaitsClock::now();
        EXPECT_FALSE(client.Open());
        EXPECT_LT(scantest::FullWaitsClock::now() - started, std::chrono::seconds(30));
        EXPECT_EQ(client.m_openCondition, TWCC_OPERATIONERROR);
        const auto shown = alerts_test::Shown();
        ASSERT_EQ(shown.size(), 1u) << "one alert";
        EXPECT_NE(shown[0].message.find(installed.file), std::string::npos) << shown[0].message;
        EXPECT_TRUE(client.TemporaryFiles().empty());
    }

    WriteAll(file, whole);
    alerts_test::Reset();
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    EXPECT_TRUE(alerts_test::Shown().empty());
    Prepare(client, Bed::flatbed);
    const Scan scan = client.TakeImage();
    ASSERT_EQ(scan.rc, TWRC_XFERDONE) << scan.condition;
    EXPECT_TRUE(PictureIsRight(scan, ReferenceFor(Bed::flatbed).scan));
}

std::string InstalledName(const ::testing::TestParamInfo<Installed>& info)
{
    std::string name;
    for (const char* c = info.param.file + std::strlen("Velmora 5710K "); *c && *c != '.'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, InstalledFileDamaged, ::testing::ValuesIn(kInstalled), InstalledName);

// The CRC-32 the driver keeps beside its file, big-endian.
Bytes SumOf(const Bytes& bytes)
{
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data(), uInt(bytes.size()));
    return {UInt8(crc >> 24), UInt8(crc >> 16), UInt8(crc >> 8), UInt8(crc)};
}

// A damage of a driver-written file and of the sum beside it (the sum starts as the sound
// file's; an empty one is no sum file at all).
struct PairDamage {
    const char* name;
    std::function<void(Bytes& data, Bytes& sum)> apply;
};

// One bit of the file flipped, the sum file damaged beside a sound file, and a file without its
// sum whose bytes are lost.
const PairDamage kSumDamages[] = {
    {"a bit flipped", [](Bytes& b, Bytes&) { b[b.size() / 2 + 1] ^= 0x40; }},
    {"another sum", [](Bytes&, Bytes& sum) { sum[0] ^= 1; }},
    {"a sum cut short", [](Bytes&, Bytes& sum) { sum.resize(2); }},
    {"no sum and the file cut short", [](Bytes& data, Bytes& sum) { sum.clear(), data.pop_back(); }},
};

struct Written {
    const char* name;
    const char* file;
    size_t size;
    std::vector<PairDamage> own;  // besides kAnyFile and kSumDamages
};
void PrintTo(const Written& w, std::ostream* out) { *out << w.name; }

const Written kWritten[] = {
    {"Calibration",
     "RHV5417A.shd",
     344073,
     {
         // The red offset out of the front end's range with a matching sum, as a driver without
         // the range check would have written it: the record itself is refused.
         {"an offset of 300 with its sum",
          [](Bytes& b, Bytes& sum) {
              b[3] = 0x2C, b[4] = 0x01;
              sum = SumOf(b);
          }},
     }},
    {"Mark",
     "RHV5417S.dat",
     4,
     {
         {"a position no search gives with its sum",
          [](Bytes& b, Bytes& sum) {
              b = {0xFF, 0xFF, 0xFF, 0xFF};
              sum = SumOf(b);
          }},
         {"another position in range", [](Bytes& b, Bytes&) { b[1] ^= 0x10, b[3] ^= 0x10; }},
     }},
};

// Each damage of each driver-written file, a case of its own (the shards share them out).
struct DriverCase {
    const Written* written;
    PairDamage damage;
};
void PrintTo(const DriverCase& c, std::ostream* out) { *out << c.written->name << ": " << c.damage.name; }

std::vector<DriverCase> DriverCases()
{
    std::vector<DriverCase> cases;
    for (const Written& w : kWritten) {
        for (const Damage& d : kAnyFile)
            if (d.driverFiles)
                cases.push_back({&w, {d.name, [&d](Bytes& data, Bytes&) { d.apply(data); }}});
        for (const PairDamage& d : kSumDamages)
            cases.push_back({&w, d});
        for (const PairDamage& d : w.own)
            cases.push_back({&w, d});
    }
    return cases;
}

class DriverFileDamaged : public ::testing::TestWithParam<DriverCase> {};

TEST_P(DriverFileDamaged, TheNextScanIsRightAndWritesItWholeAgain)
{
    const Written& written = *GetParam().written;
    const PairDamage& damage = GetParam().damage;
    const Reference& reference = ReferenceFor(Bed::flatbed);
    ASSERT_EQ(reference.scan.rc, TWRC_XFERDONE);

    // A first scan writes the file and its sum.
    Client client;
    const auto scanner = scantest::TheVirtualScanner();
    ASSERT_TRUE(scanner);
    scantest::Unpace(*scanner);
    const fs::path file = client.root().home() / "Library/Preferences/Sollary" / written.file;
    const fs::path sum = file.string() + ".sum";
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    Prepare(client, Bed::flatbed);
    ASSERT_EQ(client.TakeImage().rc, TWRC_XFERDONE);
    client.Close();
    const Bytes whole = ReadAll(file);
    ASSERT_EQ(whole.size(), written.size) << file;
    ASSERT_EQ(ReadAll(sum), SumOf(whole)) << "the sum beside the file";

    Bytes damaged = whole, damagedSum = SumOf(whole);
    damage.apply(damaged, damagedSum);
    WriteAll(file, damaged);
    fs::remove(sum);
    if (!damagedSum.empty())
        WriteAll(sum, damagedSum);

    const auto started = scantest::FullWaitsClock::now();
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    Prepare(client, Bed::flatbed);
    double startInch = -2;
    const Scan scan = TakeWatched(client, *scanner, startInch);
    EXPECT_LT(scantest::FullWaitsClock::now() - started, std::chrono::seconds(30));
    ASSERT_EQ(scan.rc, TWRC_XFERDONE) << scan.condition;
    EXPECT_TRUE(PictureIsRight(scan, reference.scan));
    EXPECT_DOUBLE_EQ(startInch, reference.startInch) << "where a sound scan starts";
    client.Close();

    const Bytes again = ReadAll(file);
    EXPECT_EQ(again.size(), written.size) << "written whole again";
    EXPECT_EQ(ReadAll(sum), SumOf(again)) << "with its sum";
    EXPECT_TRUE(client.TemporaryFiles().empty());
}

std::string DriverCaseName(const ::testing::TestParamInfo<DriverCase>& info)
{
    std::string name = info.param.written->name;
    bool upper = true;
    for (const char* c = info.param.damage.name; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            upper = true;
            continue;
        }
        name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, DriverFileDamaged, ::testing::ValuesIn(DriverCases()), DriverCaseName);

}  // namespace damaged_file_tests
