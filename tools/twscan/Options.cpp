/*
 * Turns twscan's argument list into an Options value, or into one error message if the command
 * line cannot be carried out. ParseOptions walks the arguments once, checking each value by
 * itself, and only then tests the combinations, so options may come in any order. A batch pattern
 * goes through CheckBatchPattern during that pass, and BatchFileName relies on this when it
 * expands the pattern. The output format is settled last, from --format or the ending of the
 * target's name, and then matched against the transfer mechanism.
 */
#include "Options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace twscan {
namespace {

// Takes the text only if strtod uses up all of it: 300 and 1e2 pass, but 300dpi fails because the
// end pointer stops at the d. Infinity, NaN and overflowing numbers such as 1e999 are refused too,
// which lets callers test ranges with plain comparisons. value may be changed even when the result
// is false.
bool ParseNumber(const std::string& text, double& value)
{
    // On empty text strtod returns 0 and leaves end at the terminating null, so the test below
    // would take it for a valid zero.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

OutputFormat FormatFromPath(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder, so scans.d/page has no extension and gives
    // None.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return OutputFormat::None;
    const std::string extension = Lower(path.substr(dot + 1));
    if (extension == "png")
        return OutputFormat::Png;
    if (extension == "tif" || extension == "tiff")
        return OutputFormat::Tiff;
    if (extension == "pnm" || extension == "ppm" || extension == "pgm" || extension == "pbm")
        return OutputFormat::Pnm;
    if (extension == "pict" || extension == "pct")
        return OutputFormat::Pict;
    return OutputFormat::None;
}

// Steps over each conversion as a whole, counting the numbers and remembering where the last one
// starts. In out%03d.png the % is at index 3; j passes the 0 and the 3 to reach the d at index 6,
// and the scan goes on at index 7.
bool CheckBatchPattern(const std::string& pattern, std::string& error)
{
    int numbers = 0;
    size_t at = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        // Skipping the second half of %% keeps %%d from being counted as a number.
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        // Padding needs both the 0 and a digit from 1 to 9. Otherwise j stays put, so %0d and %5d
        // fail the test for d below.
        if (j + 1 < pattern.size() && pattern[j] == '0' && pattern[j + 1] >= '1' && pattern[j + 1] <= '9')
            j += 2;
        if (j >= pattern.size() || pattern[j] != 'd') {
            error = "bad --batch pattern: " + pattern + " (only %d, %0Nd with N from 1 to 9, and %%)";
            return false;
        }
        ++numbers;
        at = i;
        i = j;
    }
    // Without a number, every file of the batch would get the same name. An empty pattern ends
    // here as well, so after a successful parse a non-empty options.batch means that --batch was
    // given.
    if (numbers != 1) {
        error = "the --batch pattern needs one %d for the file's number: " + pattern;
        return false;
    }
    const size_t slash = pattern.find_last_of('/');
    if (slash != std::string::npos && at < slash) {
        error = "the --batch pattern's %d belongs in the file's name, not its folder: " + pattern;
        return false;
    }
    return true;
}

// Takes the same steps as CheckBatchPattern but without its tests: after a 0 it reads the next
// character as the width, whatever it is. Call it only with a pattern that has passed the check.
std::string BatchFileName(const std::string& pattern, unsigned long n)
{
    std::string name;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            name += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            name += '%';
            ++i;
            continue;
        }
        size_t width = 0;
        size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == '0') {
            width = size_t(pattern[j + 1] - '0');
            j += 2;
        }
        std::string digits = std::to_string(n);
        // The width is a minimum and never cuts: with %03d, 7 becomes 007 and 1234 stays 1234.
        if (digits.size() < width)
            digits.insert(0, width - digits.size(), '0');
        name += digits;
        i = j;
    }
    return name;
}

std::string FirstOutput(const Options& options)
{
    return options.batch.empty() ? options.output : BatchFileName(options.batch, 1);
}

// The text contains %d and %03d, so print it as plain text and never pass it as a printf format.
// Its names and limits are written out by hand, so a change in ParseOptions needs the same change
// here.
const char* Usage()
{
    return "usage: twscan [options]\n"
           "  -L, --list             list the TWAIN data sources (also --list-devices)\n"
           "  --show-caps            print each capability: current, default, allowed values\n"
           "  -o FILE                scan into FILE (.png, .tif or .pnm; .pict for --xfer\n"
           "                         file or native); -o - writes to standard output (PNM\n"
           "                         unless --format png)\n"
           "  --batch PATTERN        scan into one file per transfer, numbered from 1 in\n"
           "                         PATTERN's %d (%03d pads to 3 digits): out%d.png\n"
           "  --batch-count N        with --batch: at most N files (default: all there are)\n"
           "  --format png|tiff|pnm  the output format, whatever the file's name\n"
           "  --resolution DPI       resolution in dots per inch\n"
           "  --mode MODE            lineart, gray, gray16, color or color48\n"
           "  --area L,T,W,H         scan area in inches: left, top, width, height\n"
           "  -l MM, -t MM           left and top of the scan area in millimetres (default 0)\n"
           "  -x MM, -y MM           width and height in millimetres (default: to the edge)\n"
           "  --source flatbed|film  the light source\n"
           "  --film TYPE            the film in the film adapter: negative, positive,\n"
           "                         gray-negative or gray-positive (implies --source film)\n"
           "  --dust-removal LEVEL   the infrared dust removal of a film scan: off, light,\n"
           "                         standard or strong (needs --source film or --film);\n"
           "                         scanned at 400, 800, 1600 or 3200 dpi and scaled\n"
           "  --xfer memory|native|file  transfer mechanism (default memory)\n"
           "  -d, --device NAME      use the data source of this product name\n"
           "                         (also --source-name)\n"
           "  -n, --dont-scan        open the source and set the options, but do not scan\n"
           "  --ui                   let the source show its user interface\n"
           "  --progress             show a progress bar on stderr\n"
           "  --trace                print the notifications received on stderr\n"
           "  -V, --version          twscan's version\n"
           "  -h, --help             this text\n"
           "Mode, source, film, dust-removal and transfer names may be given in any case.\n";
}

// Fills options as it goes, so after a false result some fields are already set. When an option is
// repeated, the last value wins. args must not include the program's name, which would be refused
// as an unknown option.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error)
{
    // Fetches the argument after an option and moves i onto it, so the loop does not read the
    // value as an option. It takes whatever comes next, even text starting with a dash, which is
    // how -o - works.
    auto value = [&](size_t& i, std::string& out) {
        if (i + 1 >= args.size()) {
            error = args[i] + " needs a value";
            return false;
        }
        out = args[++i];
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string text;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version" || arg == "-V") {
            options.version = true;
        } else if (arg == "--dont-scan" || arg == "-n") {
            options.dontScan = true;
        } else if (arg == "--list" || arg == "--list-devices" || arg == "-L") {
            options.list = true;
        } else if (arg == "--show-caps") {
            options.showCaps = true;
        } else if (arg == "--ui") {
            options.ui = true;
        } else if (arg == "--progress") {
            options.progress = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "-o" || arg == "--output") {
            if (!value(i, options.output))
                return false;
        } else if (arg == "--batch" || arg.rfind("--batch=", 0) == 0) {
            // --batch takes the next argument, while --batch= carries the pattern after its 8
            // characters. The comma expression stores that pattern and yields false, which here
            // means that nothing failed.
            if (arg == "--batch" ? !value(i, options.batch) : (options.batch = arg.substr(8), false))
                return false;
            if (!CheckBatchPattern(options.batch, error))
                return false;
        } else if (arg == "--batch-count") {
            double count = 0;
            if (!value(i, text))
                return false;
            if (!ParseNumber(text, count) || count < 1 || count > 32767 || count != std::floor(count)) {
                error = "bad --batch-count: " + text + " (1 to 32767)";
                return false;
            }
            options.batchCount = int(count);
        } else if (arg == "--resolution") {
            double dpi = 0;
            if (!value(i, text))
                return false;
            if (!ParseNumber(text, dpi) || dpi <= 0 || dpi > 32767) {
                error = "bad resolution: " + text;
                return false;
            }
            options.resolution = dpi;
        } else if (arg == "--mode") {
            if (!value(i, text))
                return false;
            text = Lower(text);
            if (text == "lineart") options.mode = Mode::Lineart;
            else if (text == "gray") options.mode = Mode::Gray;
            else if (text == "gray16") options.mode = Mode::Gray16;
            else if (text == "color") options.mode = Mode::Color;
            else if (text == "color48") options.mode = Mode::Color48;
            else {
                error = "bad mode: " + text + " (lineart, gray, gray16, color, color48)";
                return false;
            }
        } else if (arg == "--area") {
            if (!value(i, text))
                return false;
            std::stringstream stream(text);
            std::string part;
            std::vector<double> numbers;
            // One bad part empties the list, so a wrong number and a wrong count of numbers end in
            // the same message: 1,,8,10 has an empty second part and leaves no numbers.
            while (std::getline(stream, part, ',')) {
                double number = 0;
                if (!ParseNumber(part, number)) {
                    numbers.clear();
                    break;
                }
                numbers.push_back(number);
            }
            // The sums are the right and bottom edges. 1,2,8,10 gives 9 and 12; 32760,0,10,10
            // gives 32770 and is refused although each number alone would fit.
            if (numbers.size() != 4 || numbers[0] < 0 || numbers[1] < 0 || numbers[2] <= 0 ||
                numbers[3] <= 0 || numbers[0] + numbers[2] > 32767 ||
                numbers[1] + numbers[3] > 32767) {
                error = "bad area: " + text + " (LEFT,TOP,WIDTH,HEIGHT in inches)";
                return false;
            }
            options.area = Area{numbers[0], numbers[1], numbers[2], numbers[3]};
        } else if (arg == "-l" || arg == "-t" || arg == "-x" || arg == "-y") {
            double mm = 0;
            if (!value(i, text))
                return false;
            const bool extent = arg == "-x" || arg == "-y";
            // 32767 inches is the most a TWAIN frame holds.
            if (!ParseNumber(text, mm) || mm < 0 || (extent && mm == 0) || mm > 32767 * kMmPerInch) {
                error = "bad " + arg + ": " + text + " (millimetres)";
                return false;
            }
            // The first of the four options creates the Geometry and later ones fill in the same
            // object, so each sets its own field and leaves the others as they were, possibly
            // unset.
            Geometry& geometry = options.geometry ? *options.geometry : options.geometry.emplace();
            (arg == "-l" ? geometry.left : arg == "-t" ? geometry.top
                           : arg == "-x" ? geometry.width : geometry.height) = mm;
        } else if (arg == "--source") {
            if (!value(i, text))
                return false;
            text = Lower(text);
            // film has three states: unset, false and true. The checks after the loop depend on
            // the difference between a missing --source and an explicit flatbed.
            if (text == "flatbed") options.film = false;
            else if (text == "film") options.film = true;
            else {
                error = "bad source: " + text + " (flatbed or film)";
                return false;
            }
        } else if (arg == "--film") {
            if (!value(i, text))
                return false;
            text = Lower(text);
            if (text == "negative") options.filmType = FilmType::ColorNegative;
            else if (text == "positive") options.filmType = FilmType::ColorPositive;
            else if (text == "gray-negative") options.filmType = FilmType::GrayNegative;
            else if (text == "gray-positive") options.filmType = FilmType::GrayPositive;
            else {
                error = "bad film: " + text + " (negative, positive, gray-negative or gray-positive)";
                return false;
            }
        } else if (arg == "--dust-removal") {
            if (!value(i, text))
                return false;
            text = Lower(text);
            if (text == "off") options.dustRemoval = DustRemoval::Off;
            else if (text == "light") options.dustRemoval = DustRemoval::Light;
            else if (text == "standard") options.dustRemoval = DustRemoval::Standard;
            else if (text == "strong") options.dustRemoval = DustRemoval::Strong;
            else {
                error = "bad dust removal: " + text + " (off, light, standard or strong)";
                return false;
            }
        } else if (arg == "--xfer") {
            if (!value(i, text))
                return false;
            text = Lower(text);
            if (text == "memory") options.xfer = Xfer::Memory;
            else if (text == "native") options.xfer = Xfer::Native;
            else if (text == "file") options.xfer = Xfer::File;
            else {
                error = "bad transfer: " + text + " (memory, native or file)";
                return false;
            }
        } else if (arg == "--format") {
            if (!value(i, text))
                return false;
            text = Lower(text);
            if (text == "png") options.format = OutputFormat::Png;
            else if (text == "tiff" || text == "tif") options.format = OutputFormat::Tiff;
            else if (text == "pnm") options.format = OutputFormat::Pnm;
            else {
                error = "bad format: " + text + " (png, tiff or pnm)";
                return false;
            }
        } else if (arg == "--source-name" || arg == "--device" || arg == "-d") {
            if (!value(i, options.sourceName))
                return false;
        } else {
            error = "unknown option: " + arg;
            return false;
        }
    }
    if (options.filmType) {
        // An unset optional does not equal false, so only an explicit --source flatbed clashes
        // with --film.
        if (options.film == false) {
            error = "--film needs the film light source, not --source flatbed";
            return false;
        }
        options.film = true;
    }
    // Must come after --film has set film, so that either option satisfies it. An unset optional
    // differs from true, so a missing light source fails here, even for the level off.
    if (options.dustRemoval && options.film != true) {
        error = "--dust-removal needs the film light source: --source film or --film";
        return false;
    }
    if (options.area && options.geometry) {
        error = "give the area once: --area in inches or -l -t -x -y in millimetres";
        return false;
    }
    // These requests need no output, so the checks below are passed over. The conflicts above
    // still count, as do bad arguments found in the loop.
    if (options.help || options.version || options.list)
        return true;
    if (options.batchCount > 0 && options.batch.empty()) {
        error = "--batch-count goes with --batch PATTERN";
        return false;
    }
    if (!options.batch.empty() && !options.output.empty()) {
        error = "give -o FILE or --batch PATTERN, not both";
        return false;
    }
    // --show-caps and --dont-scan can do without a file. If one is given all the same, they go on
    // to the format checks below.
    if (options.output.empty() && options.batch.empty()) {
        if (options.showCaps || options.dontScan)
            return true;
        error = "nothing to do: give -o FILE, --batch PATTERN, --list, --show-caps or --dont-scan";
        return false;
    }
    // Only -o can make this a single dash, since a batch pattern must hold a number. The pattern
    // serves for the format as it stands: out%d.png ends in png before a number is put in.
    const std::string target = options.batch.empty() ? options.output : options.batch;
    const bool standardOutput = target == "-";
    // --format outranks the name, so -o scan.pict --format png gives Png. As --format has no pict
    // choice, Pict comes from the name alone.
    if (options.format == OutputFormat::None)
        options.format = standardOutput ? OutputFormat::Pnm : FormatFromPath(target);
    if (standardOutput && options.format != OutputFormat::Png &&
        options.format != OutputFormat::Pnm) {
        error = "only PNG and PNM can go to standard output";
        return false;
    }
    switch (options.format) {
    case OutputFormat::None:
        error = "unknown output format of " + target +
                " (.png, .tif, .tiff, .pnm, .pict, or --format)";
        return false;
    case OutputFormat::Pict:
        // Memory is the default transfer, so a .pict name without --xfer ends here too.
        if (options.xfer == Xfer::Memory) {
            error = "a PICT file comes from --xfer file or --xfer native";
            return false;
        }
        break;
    case OutputFormat::Png:
    case OutputFormat::Tiff:
    case OutputFormat::Pnm:
        if (options.xfer == Xfer::File) {
            error = "the file transfer writes PICT: give -o FILE.pict";
            return false;
        }
        break;
    }
    return true;
}

} // namespace twscan
