/*
 * Turns the text of a source into the bytes of a parameter file. Run splits the text into lines
 * and passes their words to Directive, which either handles a directive or hands the line to the
 * open masking or tone block. Such a block gathers values in m_values until 'end' writes them,
 * while curves are written at once; both go through Put into a buffer that the 'file' directive
 * has sized. Finish then checks that no block is open, that each row of the item was given and
 * that ParamDBFileFault finds nothing. Errors leave through Fail as a SourceError.
 */
#include "tools/parambuild/ParamSource.h"

#include "framework/engine/ParamDBFileCheck.h"
#include "framework/engine/ParamDBTable.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace parambuild {

namespace {

using Words = std::vector<std::string>;

// Without a '#', find returns npos and substr keeps the whole line. A blank or comment line gives
// no words, and a carriage return counts as white space, so both kinds of line end work.
Words Split(const std::string& line)
{
    Words words;
    std::istringstream in(line.substr(0, line.find('#')));
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

class Builder {
public:
    explicit Builder(const std::string& path) : m_path(path) {}
    ParamFile Run(const std::string& text);

private:
    // A line of 0 means the error concerns the whole source, and the message then has no line
    // number. Since this never returns, the checks in the callers need no return after it.
    [[noreturn]] void Fail(const std::string& message) const
    {
        std::ostringstream out;
        out << m_path;
        if (m_line > 0)
            out << ":" << m_line;
        out << ": error: " << message;
        throw SourceError(out.str());
    }
    int64_t Integer(const std::string& word, int64_t low, int64_t high) const;
    double Real(const std::string& word) const;
    void Need(const Words& w, size_t count, const char* usage) const
    {
        if (w.size() != count)
            Fail(std::string("usage: ") + usage);
    }

    void Directive(const Words& w);
    void MaskingLine(const Words& w);
    void ToneLine(const Words& w);
    void End();
    // The descriptor row a block directive names, checked to belong to the file and to be
    // given once.
    const SDDParam& Row(const std::string& word, uint32_t flags, const char* what);
    void Put(uint32_t at, uint64_t value, unsigned width, uint32_t swap);
    void Finish();

    enum class Open { None, Masking, Tone };

    std::string m_path;
    int m_line = 0;
    ParamFile m_file;
    std::vector<int> m_given;  // line per descriptor row, 0 when not given
    Open m_open = Open::None;
    // The row of the open masking or tone block. It is only meaningful while m_open is not None.
    const SDDParam* m_block = nullptr;
    int m_openLine = 0;
    // Set by the 'masking' line, before any matrix row, because MaskingLine derives its limit from
    // it.
    int64_t m_divisor = 0;
    // The open block's numbers in source order: nine per matrix row, or x and y in turn for a tone
    // curve.
    std::vector<int64_t> m_values;
};

int64_t Builder::Integer(const std::string& word, int64_t low, int64_t high) const
{
    errno = 0;
    char* end = nullptr;
    // Base 0 takes decimal, 0x hexadecimal and, after a leading 0, octal: "010" is 8. errno is
    // cleared first because strtoll sets it on overflow but does not reset it on success.
    const long long value = std::strtoll(word.c_str(), &end, 0);
    if (word.empty() || *end || errno == ERANGE)
        Fail("bad number '" + word + "'");
    if (value < low || value > high)
        Fail("value " + word + " is out of range " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

double Builder::Real(const std::string& word) const
{
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // strtod also accepts "inf" and "nan" and overflows to infinity; isfinite refuses all three.
    if (word.empty() || *end || !std::isfinite(value))
        Fail("bad number '" + word + "'");
    return value;
}

// The row counts as given from its opening line, before its contents are read. That is enough, as
// any later error throws and Finish reports a block that was never closed.
const SDDParam& Builder::Row(const std::string& word, uint32_t flags, const char* what)
{
    if (m_file.item == 0)
        Fail("'file' must come first");
    const int64_t index = Integer(word, 0, sNumOfDDP - 1);
    const SDDParam& row = sDDParam[index];
    if (row.fileItem != m_file.item)
        Fail("row " + word + " belongs to file item " + std::to_string(row.fileItem));
    if (!(row.flags & flags))
        Fail("row " + word + " holds no " + what);
    if (m_given[size_t(index)])
        Fail("row " + word + " given twice (first on line " + std::to_string(m_given[size_t(index)]) + ")");
    m_given[size_t(index)] = m_line;
    return row;
}

// Swap mode 0 is the host's order (little-endian), 1 big-endian 16-bit words, others 32-bit.
void Builder::Put(uint32_t at, uint64_t value, unsigned width, uint32_t swap)
{
    // A 16-bit swap goes only with width 2, and any other swap only with a width that is not 2.
    // Host order takes either.
    if (swap != kPDBNoSwap && (swap == kPDBSwap16) != (width == 2))
        Fail("the block's byte order does not take " + std::to_string(width * 8) + "-bit values");
    for (unsigned i = 0; i < width; ++i) {
        // 8192 is 0x2000: in two bytes it becomes 20 00 when swapped and 00 20 in host order.
        const unsigned shift = swap == kPDBNoSwap ? 8 * i : 8 * (width - 1 - i);
        m_file.bytes[at + i] = uint8_t(value >> shift);
    }
}

// While a block is open, every line except 'end' belongs to it, so a new directive there fails
// with the block's own message.
void Builder::Directive(const Words& w)
{
    const std::string& word = w[0];
    if (m_open == Open::Masking)
        return word == "end" ? End() : MaskingLine(w);
    if (m_open == Open::Tone)
        return word == "end" ? End() : ToneLine(w);

    if (word == "file") {
        Need(w, 2, "file ITEM");
        if (m_file.item)
            Fail("'file' given twice");
        // Item 0 is excluded because 0 marks that no 'file' line has been seen.
        m_file.item = int16_t(Integer(w[1], 1, 0x7FFF));
        uint64_t size = 0;
        // The file is as long as the furthest end of its rows, whatever their order in the table.
        for (const SDDParam& row : sDDParam)
            if (row.fileItem == m_file.item)
                size = std::max<uint64_t>(size, uint64_t(row.offset) + row.size);
        if (size == 0)
            Fail("no block of the database lies in file item " + w[1]);
        // Bytes that no block writes stay zero, such as the unused pairs of a tone record.
        m_file.bytes.assign(size_t(size), 0);
    } else if (word == "masking") {
        if (w.size() != 4 || w[2] != "divisor")
            Fail("usage: masking ROW divisor DIVISOR");
        m_block = &Row(w[1], kPDBMaskingFlags, "masking matrix");
        if (m_block->size != kMaskingBlockSize)
            Fail("row " + w[1] + " is no masking matrix block");
        // The divisor is stored as a signed 16-bit word behind the coefficients, hence this range.
        m_divisor = Integer(w[3], -32768, 32767);
        if (m_divisor == 0)
            Fail("the divisor must not be 0");
        m_open = Open::Masking;
        m_openLine = m_line;
        m_values.clear();
    } else if (word == "curves") {
        const char* const usage = "usage: curves ROW identity | curves ROW power E | curves ROW power ER EG EB";
        if (w.size() < 3)
            Fail(usage);
        const SDDParam& row = Row(w[1], kPDBBaseGamma | kPDBBaseGamma2, "gamma tables");
        if (row.size == 0 || row.size % kGammaTableSize)
            Fail("row " + w[1] + " is no block of gamma tables");
        const uint32_t tables = row.size / kGammaTableSize;
        // One exponent for every table, or one per table of a three-table (colour) block.
        std::vector<double> exponents;
        if (w[2] == "power") {
            if (w.size() != 4 && w.size() != 6)
                Fail(usage);
            if (w.size() == 6 && tables != 3)
                Fail("row " + w[1] + " has " + std::to_string(tables) + " table(s), not three");
            for (size_t i = 3; i < w.size(); ++i) {
                exponents.push_back(Real(w[i]));
                // With a positive exponent entry 0 stays 0. An exponent of 0 would turn it into
                // the top value, and a negative one into infinity.
                if (exponents.back() <= 0)
                    Fail("the exponent must be positive");
            }
        } else if (w[2] != "identity" || w.size() != 3) {
            Fail(usage);
        }
        constexpr double top = double(kGammaEntries - 1);
        for (uint32_t i = 0; i < row.size / 2; ++i) {
            const uint32_t entry = i % kGammaEntries;
            const uint32_t table = i / kGammaEntries;
            uint64_t value = entry;
            if (!exponents.empty()) {
                const double exponent = exponents[exponents.size() == 1 ? 0 : table];
                // Adding 0.5 before floor rounds to the nearest integer. With exponent 0.5, entry
                // 16384 gives about 32767.75 and is stored as 32768.
                value = uint64_t(std::floor(top * std::pow(entry / top, exponent) + 0.5));
            }
            Put(row.offset + 2 * i, value, 2, row.swap);
        }
    } else if (word == "tone") {
        Need(w, 2, "tone ROW");
        m_block = &Row(w[1], kPDBToneRecord, "tone-curve record");
        if (m_block->size != kToneRecordSize)
            Fail("row " + w[1] + " is no tone-curve record");
        m_open = Open::Tone;
        m_openLine = m_line;
        m_values.clear();
    } else {
        Fail("unknown directive '" + word + "'");
    }
}

// One output's nine terms: R, G, B, R², G², B², RG, GB, BR.
void Builder::MaskingLine(const Words& w)
{
    static const char* const kOutputs[] = {"R", "G", "B"};
    // The number of complete rows picks the next output: after nine values it is 1, so the line
    // must start with G. The check below also keeps the index inside kOutputs.
    const size_t output = m_values.size() / 9;
    if (output >= 3)
        Fail("a matrix has three rows; 'end' expected");
    if (w.size() != 10 || w[0] != kOutputs[output])
        Fail(std::string("usage: ") + kOutputs[output] + " and nine coefficients");
    // Divisor 4096 gives a limit of 16383. Divisor 16384 would give 65535, so the 16-bit range
    // used below takes over.
    const int64_t limit = 4 * std::abs(m_divisor) - 1;  // the device form stays below 4.0
    for (size_t i = 1; i < w.size(); ++i)
        m_values.push_back(Integer(w[i], std::max<int64_t>(-32768, -limit), std::min<int64_t>(32767, limit)));
}

void Builder::ToneLine(const Words& w)
{
    if (w[0] != "point" || w.size() != 3)
        Fail("usage: point X Y");
    if (m_values.size() / 2 >= kToneRecordMaxPoints)
        Fail("a record holds at most " + std::to_string(kToneRecordMaxPoints) + " points");
    const int64_t x = Integer(w[1], 0, kGammaEntries - 1);
    const int64_t y = Integer(w[2], 0, kGammaEntries - 1);
    // The second value from the end is the previous point's x. An equal x is refused too; y may go
    // up or down.
    if (!m_values.empty() && x <= m_values[m_values.size() - 2])
        Fail("the points' x must rise");
    m_values.push_back(x);
    m_values.push_back(y);
}

void Builder::End()
{
    const SDDParam& row = *m_block;
    if (m_open == Open::Masking) {
        if (m_values.size() != kMaskingCoefficients)
            Fail("the matrix needs rows R, G and B before 'end'");
        m_values.push_back(m_divisor);
        // The casts keep a negative coefficient's two's complement bits, so -1 is stored as FF FF.
        for (size_t i = 0; i < m_values.size(); ++i)
            Put(row.offset + uint32_t(2 * i), uint16_t(int16_t(m_values[i])), 2, row.swap);
    } else {
        if (m_values.size() < 4)
            Fail("a record needs at least 2 points");
        Put(row.offset, m_values.size() / 2, 4, row.swap);
        // The pairs start 8 bytes into the record. The count fills the first four, and the next
        // four keep the zero from the buffer's allocation.
        for (size_t i = 0; i < m_values.size(); ++i)
            Put(row.offset + 8 + uint32_t(4 * i), uint64_t(m_values[i]), 4, row.swap);
    }
    m_open = Open::None;
}

void Builder::Finish()
{
    if (m_open != Open::None) {
        // The end of the text says little about an unclosed block, so the error points at the line
        // that opened it.
        m_line = m_openLine;
        Fail("block without 'end'");
    }
    m_line = 0;
    if (m_file.item == 0)
        Fail("no 'file'");
    for (int32_t i = 0; i < sNumOfDDP; ++i)
        if (sDDParam[i].fileItem == m_file.item && !m_given[size_t(i)])
            Fail("row " + std::to_string(i) + " of file item " + std::to_string(m_file.item) + " is not given");
    // The driver refuses a file that breaks its rules: none is built.
    const std::string fault = ParamDBFileFault(m_file.item, m_file.bytes.data(), m_file.bytes.size());
    if (!fault.empty())
        Fail("the driver would refuse this file: " + fault);
}

ParamFile Builder::Run(const std::string& text)
{
    // Row indexes this without a bounds check of its own, so it must have one slot per descriptor
    // row before the first line is read.
    m_given.assign(size_t(sNumOfDDP), 0);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++m_line;
        const Words words = Split(line);
        if (!words.empty())
            Directive(words);
    }
    Finish();
    return m_file;
}

} // namespace

// Each call gets a fresh Builder, so no state passes from one source to the next. The path is used
// only in messages; the text is already loaded.
ParamFile BuildParamFile(const std::string& path, const std::string& text)
{
    return Builder(path).Run(text);
}

} // namespace parambuild
