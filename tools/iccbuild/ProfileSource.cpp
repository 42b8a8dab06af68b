/*
 * Reads the text of a profile source, one directive per line, into a ProfileSpec. Each line is
 * split into words, the first word selects the directive, and the rest are checked and stored at
 * once. Which directives are missing or out of place is settled after the last line, since the
 * colour space may be given anywhere. The first mistake ends the reading with an exception that
 * carries the path and line, which a small reader object made for each line supplies.
 */
#include "tools/iccbuild/ProfileSource.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace iccbuild {

namespace {

// The position for error messages together with the checks that report there. It keeps a reference
// to the path, so the path string has to outlive it.
class Reader {
public:
    Reader(const std::string& path, int line) : m_path(path), m_line(line) {}

    [[noreturn]] void Fail(const std::string& message) const
    {
        throw SourceError(m_path + ":" + std::to_string(m_line) + ": error: " + message);
    }

    // The whole word has to be consumed, so "2.1x" is refused. The range test is written as a
    // negation so that NaN, for which both comparisons are false, is refused too.
    double Number(const std::string& word, double lo, double hi) const
    {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (word.empty() || *end || !(v >= lo && v <= hi))
            Fail("'" + word + "' is not a number from " + Trim(lo) + " to " + Trim(hi));
        return v;
    }

    // The first character ends up in the highest byte: "5710" becomes 0x35373130. The characters
    // are taken as unsigned so that a byte above 0x7F cannot be sign-extended into the others.
    uint32_t Signature(const std::string& word) const
    {
        if (word.size() != 4)
            Fail("'" + word + "' is not four characters");
        uint32_t v = 0;
        for (unsigned char c : word) {
            if (c < 0x20 || c > 0x7E)
                Fail("'" + word + "' has a character that is not printable ASCII");
            v = v << 8 | c;
        }
        return v;
    }

private:
    // Stream formatting drops trailing zeros, so a limit of 2.0 reads "2" in messages where
    // std::to_string would write "2.000000".
    static std::string Trim(double v)
    {
        std::ostringstream s;
        s << v;
        return s.str();
    }

    const std::string& m_path;
    int m_line;
};

// Words of a line; a double-quoted word keeps its blanks (\" and \\ escape).
std::vector<std::string> Words(const std::string& line, const Reader& reader)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
        } else if (line[i] == '#') {
            // A # starts a comment only where a new word could start; inside an unquoted word, as
            // in a#b, it is an ordinary character.
            break;
        } else if (line[i] == '"') {
            std::string word;
            for (++i;; ++i) {
                if (i >= line.size())
                    reader.Fail("a text without its closing quote");
                if (line[i] == '"')
                    break;
                // The character after a backslash is taken as it stands, whatever it is, so an
                // escaped quote does not end the text.
                if (line[i] == '\\' && i + 1 < line.size())
                    ++i;
                word += line[i];
            }
            ++i;
            // An empty pair of quotes still counts as a word, which is why the description is
            // checked for being empty further down.
            words.push_back(word);
        } else {
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// The word count is checked before w[1] and w[2] are read. The lower limit keeps y away from 0, by
// which the conversion from xyY to XYZ divides.
Chromaticity Point(const std::vector<std::string>& w, const Reader& r)
{
    if (w.size() != 3)
        r.Fail("'" + w[0] + "' takes x and y");
    return {r.Number(w[1], 0.0001, 1), r.Number(w[2], 0.0001, 1)};
}

} // namespace

ProfileSpec ReadProfileSource(const std::string& path, const std::string& text)
{
    ProfileSpec spec;
    std::set<std::string> given;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted as well, so that the number matches the one an
        // editor shows.
        const Reader r(path, ++number);
        const std::vector<std::string> w = Words(line, r);
        if (w.empty())
            continue;
        const std::string& key = w[0];
        // The set serves twice: a failed insertion reveals a repeated directive, and its contents
        // decide after the loop what is missing.
        if (!given.insert(key).second)
            r.Fail("'" + key + "' given twice");
        // Checks the word count when called, so the branches below may use w[1] directly once it
        // has run.
        auto one = [&]() -> const std::string& {
            if (w.size() != 2)
                r.Fail("'" + key + "' takes one value");
            return w[1];
        };
        if (key == "class") {
            static const std::map<std::string, uint32_t> classes = {
                {"scnr", 'scnr'}, {"mntr", 'mntr'}, {"prtr", 'prtr'}};
            const auto it = classes.find(one());
            if (it == classes.end())
                r.Fail("class '" + w[1] + "' is not scnr, mntr or prtr");
            spec.profileClass = it->second;
        } else if (key == "version") {
            spec.version = r.Number(one(), 2.0, 4.4);
        } else if (key == "space") {
            // The left side runs first and has checked that w[1] exists before the right side
            // reads it.
            if (one() != "RGB" && w[1] != "CMYK")
                r.Fail("space '" + w[1] + "' is not RGB or CMYK");
            spec.space = w[1] == "RGB" ? 'RGB ' : 'CMYK';
        } else if (key == "description") {
            spec.description = one();
            if (spec.description.empty() || spec.description.size() > 63)
                r.Fail("a description of 1 to 63 characters");
        } else if (key == "copyright") {
            spec.copyright = one();
        } else if (key == "manufacturer") {
            spec.manufacturer = r.Signature(one());
        } else if (key == "model") {
            spec.model = r.Signature(one());
        } else if (key == "intent") {
            static const std::map<std::string, uint32_t> intents = {
                {"perceptual", 0}, {"relative", 1}, {"saturation", 2}, {"absolute", 3}};
            const auto it = intents.find(one());
            if (it == intents.end())
                r.Fail("intent '" + w[1] + "' is not perceptual, relative, saturation or absolute");
            spec.intent = it->second;
        } else if (key == "date") {
            if (w.size() != 7)
                r.Fail("'date' takes year, month, day, hours, minutes and seconds");
            // The upper limits also guarantee that each value fits in 16 bits.
            const double limits[6][2] = {{1994, 9999}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}};
            for (int k = 0; k < 6; ++k)
                spec.date[k] = uint16_t(r.Number(w[1 + k], limits[k][0], limits[k][1]));
        } else if (key == "white") {
            spec.white = Point(w, r);
        } else if (key == "red") {
            spec.red = Point(w, r);
        } else if (key == "green") {
            spec.green = Point(w, r);
        } else if (key == "blue") {
            spec.blue = Point(w, r);
        } else if (key == "curve") {
            if (w.size() == 2 && w[1] == "srgb")
                spec.srgbCurve = true;
            else if (w.size() == 3 && w[1] == "gamma")
                spec.gamma = r.Number(w[2], 0.1, 10);
            else
                r.Fail("'curve' takes 'srgb' or 'gamma G'");
        } else {
            r.Fail("unknown directive '" + key + "'");
        }
    }
    // Complaints about missing or surplus directives point at the last line read.
    const Reader end(path, number);
    for (const char* required : {"class", "version", "space", "description", "date"})
        if (!given.count(required))
            end.Fail(std::string("'") + required + "' is missing");
    const bool rgb = spec.space == 'RGB ';
    // A set counts a key as 0 or 1, so one comparison covers both cases: for RGB each of the five
    // must be there, for CMYK none may be.
    for (const char* colour : {"white", "red", "green", "blue", "curve"})
        if (given.count(colour) != (rgb ? 1u : 0u))
            end.Fail(std::string("'") + colour + (rgb ? "' is missing" : "' is only for RGB"));
    return spec;
}

} // namespace iccbuild
