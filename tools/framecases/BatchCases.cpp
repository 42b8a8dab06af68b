/*
 * Runs the scan client on a virtual film and measures how well the delivered files match the
 * film's true frames. RunBatchCase copies a staged tree, writes the case's film into its plist,
 * runs twscan there and hands the readable pictures to PlaceOnFilm. That function renders the same
 * scene and finds each picture on it by correlation, trying turns and mirrorings. The places are
 * then paired with the true frames to count missed, extra and shared ones. Places are in dots of
 * 1/3200 inch until the errors are turned into millimetres.
 */
#include "tools/framecases/BatchCases.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace framecases {

namespace {

namespace fs = std::filesystem;

// The film unit's scan frame in dots, where the delivered files are looked for.
constexpr double kUnitRightDots = 17776, kUnitBottomDots = 33504;
// A file whose luminance spreads less than this (levels of 255) holds no picture.
constexpr double kBlankSpread = 2.0;
// Below this correlation a file is not taken to lie anywhere on the film.
constexpr double kLeastMatch = 0.5;
// The coarse search's reduction, and the fine search's reach around its best places.
constexpr int kCoarse = 4;
// A coarse place is known to a step of 4 pixels, so the fine search looks 6 pixels either way:
// coarse column 25 means columns 94 to 106.
constexpr int kFineReach = kCoarse + 2;

// Rows are packed one after another, and at() does not check its arguments, so callers keep x and
// y inside the plane.
struct Plane {
    int width = 0, height = 0;
    std::vector<double> v;
    double at(int x, int y) const { return v[size_t(y) * size_t(width) + size_t(x)]; }
    double& at(int x, int y) { return v[size_t(y) * size_t(width) + size_t(x)]; }
};

Plane MakePlane(int w, int h) { return Plane{w, h, std::vector<double>(size_t(w) * size_t(h))}; }

// Averages whole blocks and drops what is left over at the right and bottom: 10 columns reduced by
// 4 give 2, and the last two are not read.
Plane Reduced(const Plane& p, int factor)
{
    Plane r = MakePlane(p.width / factor, p.height / factor);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            double sum = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                    sum += p.at(x * factor + dx, y * factor + dy);
            r.at(x, y) = sum / (factor * factor);
        }
    return r;
}

// Turned a quarter clockwise.
Plane Turned(const Plane& p)
{
    // Width and height change places. In a plane 3 wide and 2 high, the top left pixel (0, 0) goes
    // to (1, 0), the top right of the result.
    Plane r = MakePlane(p.height, p.width);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            r.at(p.height - 1 - y, x) = p.at(x, y);
    return r;
}

Plane Mirrored(const Plane& p)
{
    Plane r = MakePlane(p.width, p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            r.at(p.width - 1 - x, y) = p.at(x, y);
    return r;
}

// The film's density as the delivered picture shows it, at `dpi` over the film unit: brighter
// where the delivered picture is brighter (a negative is delivered inverted).
Plane FilmFeature(const sim::FilmScene& scene, int dpi)
{
    const double dotsPerPixel = 3200.0 / dpi;
    Plane p = MakePlane(int((kUnitRightDots - kUnitLeftDots) / dotsPerPixel),
                        int((kUnitBottomDots - kUnitTopDots) / dotsPerPixel));
    // A positive is bright where the film lets light through; a negative is delivered the other
    // way round, so its sign is flipped to make both correlate positively.
    const double sign = scene.options().stock == sim::FilmStock::negative ? -1 : 1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Four samples, a quarter and three quarters of the way across and down the pixel,
            // soften detail finer than a pixel.
            double sum = 0;
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    const sim::Colour c = scene.visible(kUnitLeftDots + (x + 0.25 + 0.5 * sx) * dotsPerPixel,
                                                        kUnitTopDots + (y + 0.25 + 0.5 * sy) * dotsPerPixel);
                    sum += 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
                }
            // The lower bound keeps black film from giving minus infinity. An average of 0.1 gives
            // -1 on a positive and 1 on a negative.
            p.at(x, y) = sign * std::log10(std::clamp(sum / 4, 1e-3, 1.0));
        }
    return p;
}

// The starting score lies below the -1 that Correlation returns at worst, so the first place tried
// wins, and -2 left at the end means that none was tried.
struct Match {
    double score = -2;
    int x = 0, y = 0;
};

// The normalised correlation of `image` with the film at (ox, oy).
double Correlation(const Plane& film, const Plane& image, int ox, int oy)
{
    // Sums gathered in one pass give the means and variances. Scale and offset drop out, which is
    // why luminances up to 255 can be compared with logarithms. The image must fit on the film at
    // (ox, oy).
    const double n = double(image.v.size());
    double si = 0, sf = 0, sii = 0, sff = 0, sif = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double i = image.at(x, y), f = film.at(ox + x, oy + y);
            si += i, sf += f, sii += i * i, sff += f * f, sif += i * f;
        }
    const double vi = sii - si * si / n, vf = sff - sf * sf / n;
    // A flat picture or a flat patch of film has no variance to divide by and gets the lowest
    // score.
    if (vi <= 0 || vf <= 1e-12)
        return -1;
    return (sif - si * sf / n) / std::sqrt(vi * vf);
}

Match BestOver(const Plane& film, const Plane& image, int x0, int y0, int x1, int y1)
{
    Match best;
    // Bounds are inclusive and cut to the places where the image fits: an image 40 wide on a film
    // 100 wide starts at column 60 at the latest. If it does not fit, the loops do not run and the
    // score stays -2. Equal scores keep the upper, then the left place.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, film.width - image.width), y1 = std::min(y1, film.height - image.height);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double s = Correlation(film, image, x, y);
            if (s > best.score)
                best = Match{s, x, y};
        }
    return best;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A binary PPM (P6, maxval 255) as the scan client writes it.
bool ReadPpm(const fs::path& path, std::vector<unsigned char>& rgb, int& width, int& height)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> width >> height >> maxval;
    // Exactly one whitespace character parts the header from the pixels. Skipping more would
    // swallow pixel bytes that happen to have a whitespace value.
    in.get();
    // The sizes are checked before the buffer is made, so a damaged header cannot ask for a huge
    // one.
    if (!in || magic != "P6" || maxval != 255 || width <= 0 || height <= 0 || width > 20000 || height > 20000)
        return false;
    rgb.resize(size_t(width) * size_t(height) * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    // A file that ends early fails the read and gives false, though rgb may then be partly filled.
    return bool(in);
}

// RunBatchCase asks BuiltInFilm for this name and FilmPlistValue writes it as the Kind, so the
// scanner's film and the one scored against share it.
const char* KindName(const FrameCase& c)
{
    const bool negative = c.options.stock == sim::FilmStock::negative;
    if (c.options.holder == sim::HolderKind::medium120)
        return negative ? "negative120" : "positive120";
    return negative ? "negative35" : "positive35";
}

int64_t Overlap(const sim::DotRect& a, const sim::DotRect& b)
{
    const double w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // The area is in square dots; rectangles that merely touch give 0.
    return w > 0 && h > 0 ? int64_t(w * h) : 0;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

} // namespace

bool BatchScore::Exact() const
{
    // Blank files need no test here, because RunBatchCase also counts them as extra.
    return error.empty() && missed == 0 && acrossTwo == 0 && extra == 0 && worstSizeMm <= 1.0 && worstPlaceMm <= 1.0;
}

std::string FilmPlistValue(const FrameCase& c)
{
    // Settings that do not apply are left out instead of written: a negative gap, the frame length
    // of 35 mm film and an empty exposure list.
    const sim::StripLayout& l = c.options.layout;
    std::string v = "<dict><key>Kind</key><string>" + std::string(KindName(c)) + "</string>";
    v += "<key>FramesPerStrip</key><integer>" + std::to_string(l.framesPerStrip) + "</integer>";
    if (l.gapMm >= 0)
        v += "<key>GapMm</key><real>" + NumberText(l.gapMm) + "</real>";
    if (c.options.holder == sim::HolderKind::medium120)
        v += "<key>FrameLengthMm</key><real>" + NumberText(l.frameLengthMm) + "</real>";
    if (!c.options.exposureStops.empty()) {
        v += "<key>ExposureStops</key><array>";
        for (double s : c.options.exposureStops)
            v += "<real>" + NumberText(s) + "</real>";
        v += "</array>";
    }
    return v + "</dict>";
}

DeliveredFrame PlaceOnFilm(const sim::FilmScene& scene, const std::vector<unsigned char>& rgb, int width, int height,
                           int dpi)
{
    // Scale is not searched for, so dpi must be the resolution the picture was scanned at, and rgb
    // must hold width x height x 3 bytes.
    DeliveredFrame d;
    Plane image = MakePlane(width, height);
    double low = 255, high = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            const double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
            image.at(x, y) = l;
            low = std::min(low, l), high = std::max(high, l);
        }
    // The spread of the middle: a file of bare light may still hold a speck of dust.
    std::vector<double> sorted = image.v;
    std::sort(sorted.begin(), sorted.end());
    // The spread runs from the 2nd to the 98th hundredth: of 10000 sorted pixels, entry 9800 less
    // entry 200. A blank file returns here with its place and match unset.
    if (sorted.empty() || sorted[sorted.size() * 98 / 100] - sorted[sorted.size() * 2 / 100] < kBlankSpread) {
        d.blank = true;
        return d;
    }
    const Plane film = FilmFeature(scene, dpi);
    const Plane coarseFilm = Reduced(film, kCoarse);
    // The eight orientations, each as the film would show it.
    std::vector<Plane> oriented;
    // Entries 0 to 3 are the picture's quarter turns, 4 to 7 those of its mirror image.
    Plane p = image;
    for (int mirror = 0; mirror < 2; ++mirror) {
        for (int turn = 0; turn < 4; ++turn) {
            oriented.push_back(p);
            p = Turned(p);
        }
        p = Mirrored(image);
    }
    struct Candidate {
        Match coarse;
        size_t orientation;
    };
    std::vector<Candidate> candidates;
    for (size_t o = 0; o < oriented.size(); ++o) {
        const Plane& im = oriented[o];
        // Orientations larger than the film cannot be placed, and under 12 pixels a side the
        // reduced picture would have fewer than 3 to compare.
        if (im.width > film.width || im.height > film.height || im.width < kCoarse * 3 || im.height < kCoarse * 3)
            continue;
        const Plane coarse = Reduced(im, kCoarse);
        // The reduced search covers the whole film; with 16 times fewer places and 16 times fewer
        // pixels at each, it costs about 1/256 of a full one.
        candidates.push_back({BestOver(coarseFilm, coarse, 0, 0, coarseFilm.width, coarseFilm.height), o});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.coarse.score > b.coarse.score; });
    Match best;
    size_t bestOrientation = 0;
    // Reduction blurs the detail that tells orientations apart, so the three best are searched
    // again at full size and the finer score decides.
    for (size_t k = 0; k < std::min<size_t>(candidates.size(), 3); ++k) {
        const Candidate& c = candidates[k];
        const Match m = BestOver(film, oriented[c.orientation], c.coarse.x * kCoarse - kFineReach,
                                 c.coarse.y * kCoarse - kFineReach, c.coarse.x * kCoarse + kFineReach,
                                 c.coarse.y * kCoarse + kFineReach);
        if (m.score > best.score)
            best = m, bestOrientation = c.orientation;
    }
    // If no orientation could be tried, the score is still -2, and the file counts as blank below.
    d.match = best.score;
    // Bare light or plastic with the sensor's streaks stretched across it matches nothing.
    d.blank = best.score < kLeastMatch;
    // The oriented plane gives the size as it lies on the film; after a quarter turn its width is
    // the picture's height.
    const Plane& im = oriented.empty() ? image : oriented[bestOrientation];
    const double dotsPerPixel = 3200.0 / dpi;
    // At 400 dpi a pixel is 8 dots, so column 100 lies 800 dots right of the unit's left edge.
    d.place.left = kUnitLeftDots + best.x * dotsPerPixel;
    d.place.top = kUnitTopDots + best.y * dotsPerPixel;
    d.place.right = d.place.left + im.width * dotsPerPixel;
    d.place.bottom = d.place.top + im.height * dotsPerPixel;
    return d;
}

// Missing films, folders or Film keys end the case early. A failing twscan does not: its message
// is kept, and the files it did write are still scored.
BatchScore RunBatchCase(const FrameCase& c, const BatchSetup& setup)
{
    BatchScore s;
    const std::shared_ptr<const sim::FilmScene> scene =
        sim::BuiltInFilm(KindName(c), c.options.layout, c.options.exposureStops);
    if (!scene) {
        s.error = "no such film";
        return s;
    }
    // This reference points into the scene, which the shared pointer above keeps alive to the end
    // of the function.
    const std::vector<sim::DotRect>& truth = scene->holder().frames;
    s.expected = int(truth.size());

    // A copy of the staged tree with the case's film in the virtual scanner.
    std::string pattern = (fs::temp_directory_path() / "framebatch-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        s.error = "no temporary folder";
        return s;
    }
    const fs::path top = pattern, root = top / "root", home = top / "home", out = top / "frames";
    // The folder calls share this code and do not throw. If the copy did not bring the plist, its
    // text reads as empty and the case ends with the missing Film key.
    std::error_code e;
    fs::create_directories(home / "Library", e);
    fs::create_directories(out, e);
    fs::create_directories(root, e);
    for (const char* domain : {"Library", "System"})
        fs::copy(fs::path(setup.stageRoot) / domain, root / domain, fs::copy_options::recursive, e);
    const fs::path plist = root / "Library/Preferences/com.velmora.VirtualUSB.plist";
    std::string text = ReadAll(plist);
    // A failed search passes npos on to the next, so testing `close` covers the three.
    const size_t key = text.find("<key>Film</key>");
    const size_t open = key == std::string::npos ? key : text.find("<string>", key);
    const size_t close = open == std::string::npos ? open : text.find("</string>", open);
    if (close == std::string::npos) {
        s.error = "no Film key in " + plist.string();
        fs::remove_all(top, e);
        return s;
    }
    // The 9 is the length of the closing string tag: the whole string element after the key gives
    // way to the dictionary.
    text.replace(open, close + 9 - open, FilmPlistValue(c));
    // The unnamed stream closes at the end of this statement, so the plist is on disk before
    // twscan starts.
    std::ofstream(plist, std::ios::binary | std::ios::trunc) << text;

    const bool negative = c.options.stock == sim::FilmStock::negative;
    const fs::path err = top / "err.txt";
    // The two assignments hold for this command alone. The %02d goes through unchanged as part of
    // the file name pattern given to twscan.
    const std::string command = "CARBON_ROOT=" + Quoted(root.string()) + " CARBON_HOME=" + Quoted(home.string()) + " " +
                                Quoted(setup.twscan) + " --batch " + Quoted((out / "%02d.pnm").string()) + " --film " +
                                (negative ? "negative" : "positive") + " --mode color --resolution " +
                                std::to_string(setup.resolution) + " 2>" + Quoted(err.string());
    const auto start = std::chrono::steady_clock::now();
    const int raw = std::system(command.c_str());
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
        // The last line of the error output becomes the message: "a", "b" and an empty line give
        // "b".
        std::string message = ReadAll(err);
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        const size_t last = message.rfind('\n');
        s.error = "twscan failed: " + (last == std::string::npos ? message : message.substr(last + 1));
    }

    std::vector<fs::path> files;
    for (const fs::directory_entry& f : fs::directory_iterator(out, e))
        if (f.path().extension() == ".pnm")
            files.push_back(f.path());
    // Directory order is unspecified; sorting gives repeated runs the same file numbers.
    std::sort(files.begin(), files.end());
    s.delivered = int(files.size());
    if (!setup.keep.empty()) {
        // The folder is emptied first, so files of an earlier run do not mix with these.
        const fs::path kept = fs::path(setup.keep) / c.name;
        fs::remove_all(kept, e);
        fs::create_directories(kept, e);
        for (const fs::path& f : files)
            fs::copy_file(f, kept / f.filename(), fs::copy_options::overwrite_existing, e);
    }
    for (const fs::path& f : files) {
        std::vector<unsigned char> rgb;
        int w = 0, h = 0;
        DeliveredFrame d;
        if (ReadPpm(f, rgb, w, h))
            d = PlaceOnFilm(*scene, rgb, w, h, setup.resolution);
        else
            d.blank = true;
        // Unreadable files are added too, as blank, so `files` and `s.files` keep the same
        // indexes.
        s.files.push_back(d);
    }
    fs::remove_all(top, e);

    // Each file belongs to the frame it overlaps most; a frame keeps the file that overlaps it most.
    std::vector<int> owner(s.files.size(), -1), kept(truth.size(), -1);
    for (size_t f = 0; f < s.files.size(); ++f) {
        const DeliveredFrame& d = s.files[f];
        if (d.blank) {
            ++s.blank;
            continue;
        }
        int64_t best = 0;
        int covered = 0;
        for (size_t t = 0; t < truth.size(); ++t) {
            const int64_t o = Overlap(d.place, truth[t]);
            if (o > best)
                best = o, owner[f] = int(t);
            // A frame counts as covered when at least a quarter of its area lies in the file. Of
            // 4000 x 3000 dots that is 3 million; two such frames put the file across two.
            if (o * 4 >= int64_t(truth[t].width() * truth[t].height()))
                ++covered;
        }
        s.acrossTwo += covered > 1;
        if (owner[f] >= 0) {
            int& k = kept[size_t(owner[f])];
            // A file with a larger overlap takes the frame over, and the one it displaces is
            // counted as extra below. Equal overlaps keep the earlier file.
            if (k < 0 || Overlap(s.files[size_t(k)].place, truth[size_t(owner[f])]) < best)
                k = int(f);
        }
    }
    double worst = 0;
    for (size_t t = 0; t < truth.size(); ++t) {
        if (kept[t] < 0) {
            ++s.missed;
            continue;
        }
        const sim::DotRect& p = s.files[size_t(kept[t])].place;
        const sim::DotRect& f = truth[t];
        // Both errors are needed: a file of the right size shifted by 1 mm has size error 0 and
        // place error 1, while one 2 mm too wide but centred has size error 2 and place error 1.
        const double size = std::max(std::abs(p.width() - f.width()), std::abs(p.height() - f.height())) / sim::kDotsPerMm;
        const double place = std::max({std::abs(p.left - f.left), std::abs(p.top - f.top), std::abs(p.right - f.right),
                                       std::abs(p.bottom - f.bottom)}) /
                             sim::kDotsPerMm;
        s.worstSizeMm = std::max(s.worstSizeMm, size);
        s.worstPlaceMm = std::max(s.worstPlaceMm, place);
        if (std::max(size, place) > worst)
            worst = std::max(size, place), s.worstFrame = int(t);
    }
    // Extra files are the blank ones, those touching no frame and those displaced. Seven files for
    // six frames, one of them blank, give blank 1 and extra 1.
    for (size_t f = 0; f < s.files.size(); ++f)
        if (owner[f] < 0 || kept[size_t(owner[f])] != int(f))
            ++s.extra;
    return s;
}

std::vector<FrameCase> BatchCases()
{
    // One or two of each group of the frame table: gaps, frames a strip, exposures, 120 lengths.
    const char* names[] = {
        "35-neg-gap2-x6-normal",    "35-pos-gap2-x6-normal",   "35-neg-gap0.5-x6-normal", "35-pos-gap0.75-x6-normal",
        "35-neg-gap2-x3-normal",    "35-pos-gap0.5-x2-normal",  "35-neg-gap2-x6--3EV",     "35-pos-gap2-x6--3EV",
        "35-neg-gap2-x6-ramp",      "35-pos-gap0.5-x6-alternate", "120-neg-56mm-gap-1-xall-normal",
        "120-pos-41.5mm-gap-1-xall-normal", "120-neg-69.5mm-gap0.5-xall-normal", "120-pos-84mm-gap-1-xall-normal",
        "120-neg-112mm-gap-1-x1-normal", "120-pos-56mm-gap-1-xall--3EV",
    };
    // The result follows the order of the names above, which must equal the table's names exactly;
    // one without a match adds no case.
    std::vector<FrameCase> all = AllCases(), chosen;
    for (const char* name : names)
        for (const FrameCase& c : all)
            if (c.name == name)
                chosen.push_back(c);
    return chosen;
}

} // namespace framecases
