// twscan's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace twscan {

enum class Mode { Lineart, Gray, Gray16, Color, Color48 };
enum class Xfer { Memory, Native, File };
enum class OutputFormat { None, Png, Tiff, Pnm, Pict };
// The film in the film adapter, as the Velmora source's film mode (private capability 0x841A)
// numbers it.
enum class FilmType { ColorNegative = 0, ColorPositive = 1, GrayNegative = 2, GrayPositive = 3 };

// The Velmora source's infrared dust removal of a film scan (private capability 0x8415): off,
// or its light, standard or strong level.
enum class DustRemoval { Off = 0, Light = 1, Standard = 2, Strong = 3 };

struct Area {
    double left = 0, top = 0, width = 0, height = 0; // inches
};

// The scan area in millimetres from -l -t -x -y; a missing left or top is 0, a missing width or
// height reaches the far edge of the glass.
struct Geometry {
    std::optional<double> left, top, width, height;
};

inline constexpr double kMmPerInch = 25.4;

// twscan's own version, as -V prints it and as its identity tells the sources.
inline constexpr const char* kTwscanVersion = "1.0";

struct Options {
    bool help = false;
    bool version = false;
    bool dontScan = false; // -n: open and negotiate, then close without scanning
    bool list = false;
    bool showCaps = false;
    bool ui = false;
    bool progress = false;
    bool trace = false;
    std::string output;
    // --batch: one file per transfer, named from the pattern's %d (1 for the first).
    std::string batch;
    int batchCount = -1; // --batch-count: at most this many files (-1: all the source has)
    OutputFormat format = OutputFormat::None;
    std::optional<double> resolution;
    std::optional<Mode> mode;
    std::optional<Area> area;
    std::optional<Geometry> geometry;
    std::optional<bool> film; // --source flatbed|film
    std::optional<FilmType> filmType; // --film; implies --source film
    std::optional<DustRemoval> dustRemoval; // --dust-removal; needs the film light source
    Xfer xfer = Xfer::Memory;
    std::string sourceName;
};

// Parses argv[1..]; false with a message for a bad command line. The checks that need
// several options together (an output for a scan, a format that suits the transfer) are here.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

OutputFormat FormatFromPath(const std::string& path);

// The pattern holds one number conversion, %d or %0Nd (N 1 to 9), and %% for a percent sign;
// false with a message otherwise.
bool CheckBatchPattern(const std::string& pattern, std::string& error);
// The name of a batch's file number n (from 1).
std::string BatchFileName(const std::string& pattern, unsigned long n);
// The file the scan writes first: -o's, or the batch's number 1.
std::string FirstOutput(const Options& options);
const char* Usage();

} // namespace twscan
