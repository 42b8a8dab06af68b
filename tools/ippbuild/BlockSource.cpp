/*
 * Assembles a binary block from a line-based text source. Each line is split into tokens and
 * handed to Directive, which stores header settings or appends bytes to the block; the first line
 * of contents closes the header part. Values not yet known while reading, such as a table's row
 * count or the offset of a label, are written as zeros and patched later. Finish checks that the
 * required settings were given, completes the optional frame and resolves the labels last. Errors
 * are thrown with the path and the current line, so steps that look back set the line number
 * first.
 */
#include "tools/ippbuild/BlockSource.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "framework/filters/IntelOrder.h"

namespace ippbuild {

namespace {

constexpr size_t kProductIdLength = 16;
constexpr size_t kTagLength = 8;
// Room for the tag (8 bytes), the version at offset 8 and the total size at offset 12; the
// remaining 16 bytes stay zero.
constexpr size_t kHeaderSize = 32;
// The tag again (8 bytes), four bytes of 0xFF and the four characters "/end".
constexpr size_t kTrailerSize = 16;
// The row count comes first, in 2 or 4 bytes; the rest takes the values of a 'head' line or stays
// zero.
constexpr size_t kTableHeadSize = 16;
// The largest size that the frame's 32-bit size field can express.
constexpr uint64_t kMaxBlock = 0xFFFFFFFFull;

// The text of a label comes without its '@' and that of a string with its escapes resolved. A
// number stays as written, because its permitted range depends on where it is used.
struct Token {
    enum Kind { Word, Number, String, Label } kind;
    std::string text;
};

struct FieldType {
    const char* name;
    unsigned width;
    bool isSigned;
};

constexpr FieldType kFieldTypes[] = {
    {"u8", 1, false}, {"u16", 2, false}, {"u32", 4, false},
    {"i8", 1, true},  {"i16", 2, true},  {"i32", 4, true},
};

// Null means that the word is no field type, which Directive uses to tell a line of values from a
// directive. The pointer refers to the constant table and stays valid.
const FieldType* FindType(const std::string& word)
{
    for (const FieldType& t : kFieldTypes)
        if (word == t.name)
            return &t;
    return nullptr;
}

// Holds the state of one source and is meant for a single Run, since block, labels and settings
// accumulate. Because m_block is a reference into the object's own m_source, a copied parser would
// go on writing into the original's block.
class Parser {
public:
    Parser(const std::string& path) { m_source.path = path; }

    BlockSource Run(const std::string& text);

private:
    // A line number of 0 stands for the source as a whole and is left out of the message.
    [[noreturn]] void Fail(const std::string& message) const
    {
        std::ostringstream out;
        out << m_source.path;
        if (m_line > 0)
            out << ":" << m_line;
        out << ": error: " << message;
        throw SourceError(out.str());
    }

    std::vector<Token> Tokenize(const std::string& line) const;
    void Directive(const std::vector<Token>& tokens);
    void HeaderDirective(const std::string& word, const std::vector<Token>& args);
    void StartBody();
    void Values(const std::vector<Token>& tokens, size_t first);
    void Generator(const std::vector<Token>& args, bool power);
    void Emit(const FieldType& type, int64_t value);
    void Finish();

    int64_t Integer(const Token& token, int64_t low, int64_t high) const;
    double Real(const Token& token) const;
    std::string Text(const Token& token, size_t width, const char* what) const;
    void Need(const std::vector<Token>& args, size_t low, size_t high, const char* usage) const
    {
        if (args.size() < low || args.size() > high)
            Fail(std::string("usage: ") + usage);
    }

    // A place in the block that waits for a label's offset. The line is kept so that an unknown
    // label is reported where it was used, not at the end of the source.
    struct Fixup {
        size_t at;
        FieldType type;
        std::string label;
        int line;
    };
    struct OpenTable {
        // An offset and not a pointer, because the block may move in memory as rows are appended.
        size_t head;
        uint32_t entrySize;
        unsigned countBytes;
        uint32_t rows = 0;
        bool headFilled = false;
        int line;
    };

    BlockSource m_source;
    int m_line = 0;
    bool m_body = false;
    bool m_haveModule = false, m_haveProduct = false, m_haveStamp = false;
    std::map<std::string, std::string> m_seen;  // header directive -> first line
    std::vector<uint8_t>& m_block = m_source.block;
    // Offsets count from the start of the block, including the frame's header if there is one.
    std::map<std::string, uint32_t> m_labels;
    std::vector<Fixup> m_fixups;
    std::optional<OpenTable> m_table;
};

std::vector<Token> Parser::Tokenize(const std::string& line) const
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Treating the carriage return as a blank lets sources with Windows line endings through.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string text;
            ++i;
            for (;;) {
                if (i >= line.size())
                    Fail("unterminated string");
                char d = line[i++];
                if (d == '"')
                    break;
                if (d == '\\') {
                    if (i >= line.size())
                        Fail("unterminated string");
                    d = line[i++];
                    if (d == 'x') {
                        // Exactly two digits are taken, so \x414 is the byte 0x41 followed by the
                        // character 4. The length is tested first so that both digits are known to
                        // exist.
                        if (i + 2 > line.size() || !isxdigit(uint8_t(line[i])) ||
                            !isxdigit(uint8_t(line[i + 1])))
                            Fail("\\x needs two hex digits");
                        d = char(std::stoi(line.substr(i, 2), nullptr, 16));
                        i += 2;
                    } else if (d != '\\' && d != '"') {
                        Fail(std::string("unknown escape \\") + d);
                    }
                }
                text += d;
            }
            tokens.push_back({Token::String, text});
        } else {
            // The current character is neither a blank, a quote nor a #, so the word has at least
            // one character and word[0] below is valid.
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#' && line[i] != '"')
                ++i;
            std::string word = line.substr(start, i - start);
            // The first character alone decides the kind. "12ab" is therefore a number here and is
            // refused when it is converted, while ".5" is a plain word and has to be written 0.5
            // to count as a number.
            Token::Kind kind = Token::Word;
            if (word[0] == '@')
                kind = Token::Label, word.erase(0, 1);
            else if (isdigit(uint8_t(word[0])) || word[0] == '-' || word[0] == '+')
                kind = Token::Number;
            if (kind == Token::Label && word.empty())
                Fail("'@' without a label name");
            tokens.push_back({kind, word});
        }
    }
    return tokens;
}

// The sign and the 0x prefix are taken off by hand and the digits converted without them. Base 10
// is used for the rest, so a leading zero does not mean octal: 010 is ten.
int64_t Parser::Integer(const Token& token, int64_t low, int64_t high) const
{
    if (token.kind != Token::Number)
        Fail("expected a number, found '" + token.text + "'");
    const std::string& s = token.text;
    const bool negative = s[0] == '-';
    const size_t digits = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    const bool hex = s.size() > digits + 2 && s[digits] == '0' &&
                     (s[digits + 1] == 'x' || s[digits + 1] == 'X');
    const char* begin = s.c_str() + digits + (hex ? 2 : 0);
    // strtoull would accept a sign of its own and wrap a negative value round, so a second sign,
    // as in "--5", has to be refused beforehand, as does a sign with nothing after it.
    if (!*begin || *begin == '-' || *begin == '+')
        Fail("bad number '" + s + "'");
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(begin, &end, hex ? 16 : 10);
    // The limit on the magnitude keeps the conversion to a signed 64-bit value and its negation
    // free of overflow; the narrower range of the caller is applied afterwards.
    if (*end || errno == ERANGE || magnitude > (1ull << 32))
        Fail("bad number '" + s + "'");
    const int64_t value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    if (value < low || value > high)
        Fail("value " + s + " is out of range " + std::to_string(low) + " to " +
             std::to_string(high));
    return value;
}

double Parser::Real(const Token& token) const
{
    if (token.kind != Token::Number)
        Fail("expected a number, found '" + token.text + "'");
    char* end = nullptr;
    const double value = std::strtod(token.text.c_str(), &end);
    // An exponent too large for a double becomes infinity, which is refused along with trailing
    // characters.
    if (*end || !std::isfinite(value))
        Fail("bad number '" + token.text + "'");
    return value;
}

// Pads with blanks to exactly the given width. Finish relies on this when it copies the 8-byte tag
// in front of the version field.
std::string Parser::Text(const Token& token, size_t width, const char* what) const
{
    if (token.kind != Token::String)
        Fail(std::string(what) + " must be a quoted string");
    if (token.text.size() > width)
        Fail(std::string(what) + " is longer than " + std::to_string(width) + " characters");
    std::string padded = token.text;
    padded.resize(width, ' ');
    return padded;
}

void Parser::HeaderDirective(const std::string& word, const std::vector<Token>& args)
{
    // The frame decides whether contents start at offset 0 or 32, so a header setting that came
    // after the first contents would be too late.
    if (m_body)
        Fail("'" + word + "' must come before the block's contents");
    if (m_seen.count(word))
        Fail("'" + word + "' given twice (first on line " + m_seen[word] + ")");
    m_seen[word] = std::to_string(m_line);
    if (word == "module") {
        Need(args, 1, 1, "module ID");
        m_source.moduleId = uint32_t(Integer(args[0], 0, 0xFFFFFFFF));
        m_haveModule = true;
    } else if (word == "subid") {
        Need(args, 1, 1, "subid N");
        m_source.subId = uint16_t(Integer(args[0], 0, 0xFFFF));
    } else if (word == "product") {
        Need(args, 1, 1, "product \"CODE\"");
        m_source.productId = Text(args[0], kProductIdLength, "the product code");
        m_haveProduct = true;
    } else if (word == "stamp") {
        Need(args, 1, 1, "stamp N");
        m_source.timeStamp = uint32_t(Integer(args[0], 0, 0xFFFFFFFF));
        m_haveStamp = true;
    } else if (word == "variant") {
        Need(args, 1, 1, "variant N");
        m_source.variant = uint16_t(Integer(args[0], 0, 0xFFFF));
    } else if (word == "option") {
        Need(args, 1, 1, "option N");
        m_source.devTypeOption = uint16_t(Integer(args[0], 0, 0xFFFF));
    } else if (word == "frame") {
        Need(args, 2, 2, "frame \"TAG\" VERSION");
        m_source.frame = Frame{Text(args[0], kTagLength, "the block tag"),
                               uint32_t(Integer(args[1], 0, 0xFFFFFFFF))};
    }
}

// Called before contents are added; calls after the first do nothing. The frame's header is
// reserved right away, so offsets seen by 'at', labels and tables already include it: the first
// content byte of a framed block is at offset 32.
void Parser::StartBody()
{
    if (m_body)
        return;
    m_body = true;
    if (m_source.frame)
        m_block.assign(kHeaderSize, 0);  // filled in when the block is complete
}

// Appends the value low byte first. The detour through an unsigned type keeps the two's complement
// bits of negative values: -2 as i16 becomes FE FF.
void Parser::Emit(const FieldType& type, int64_t value)
{
    const size_t at = m_block.size();
    m_block.resize(at + type.width);
    const uint64_t bits = uint64_t(value);
    for (unsigned i = 0; i < type.width; ++i)
        m_block[at + i] = uint8_t(bits >> (8 * i));
}

// A field type stays in force until the next one on the same line: "u8 1 2 u16 3" gives 01 02 03
// 00. It does not carry over to the next line. Strings need no type and are added as bare bytes,
// without length or terminator. With first = 1 the leading 'row' or 'head' is skipped.
void Parser::Values(const std::vector<Token>& tokens, size_t first)
{
    const FieldType* type = nullptr;
    for (size_t i = first; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Word) {
            type = FindType(t.text);
            if (!type)
                Fail("unknown field type '" + t.text + "'");
        } else if (t.kind == Token::String) {
            m_block.insert(m_block.end(), t.text.begin(), t.text.end());
        } else if (!type) {
            Fail("a value needs a field type before it (u8, u16, u32, i8, i16, i32)");
        } else if (t.kind == Token::Label) {
            if (type->width < 2)
                Fail("an offset does not fit in " + std::string(type->name));
            // The label may be defined further down, so its place is recorded and filled with
            // zeros. The position has to be taken before Emit lengthens the block.
            m_fixups.push_back({m_block.size(), *type, t.text, m_line});
            Emit(*type, 0);
        } else {
            // For i8 this gives -128 to 127 and for u16 0 to 65535. The shifts are done in 64 bits
            // because 1 << 32 would not fit in an int.
            const int64_t bits = 8 * int64_t(type->width);
            const int64_t low = type->isSigned ? -(int64_t(1) << (bits - 1)) : 0;
            const int64_t high =
                type->isSigned ? (int64_t(1) << (bits - 1)) - 1 : (int64_t(1) << bits) - 1;
            Emit(*type, Integer(t, low, high));
        }
    }
}

// ramp TYPE COUNT MAX: value i = i * MAX / (COUNT - 1), rounded half up.
// power TYPE COUNT MAX EXPONENT: value i = MAX * (i / (COUNT - 1)) ^ EXPONENT, rounded half up.
void Parser::Generator(const std::vector<Token>& args, bool power)
{
    if (power)
        Need(args, 4, 4, "power TYPE COUNT MAX EXPONENT");
    else
        Need(args, 3, 3, "ramp TYPE COUNT MAX");
    const FieldType* type = args[0].kind == Token::Word ? FindType(args[0].text) : nullptr;
    if (!type || type->isSigned)
        Fail("a curve is made of u8, u16 or u32 values");
    // At least two values, because the formulas divide by COUNT - 1.
    const int64_t count = Integer(args[1], 2, 0x1000000);
    const int64_t max = Integer(args[2], 0, (int64_t(1) << (8 * type->width)) - 1);
    const double exponent = power ? Real(args[3]) : 1.0;
    if (power && exponent <= 0)
        Fail("the exponent must be positive");
    // With three values up to 255, the middle one of a ramp is (2 * 255 + 2) / 4 = 128, which is
    // 127.5 rounded up. With 'power' and exponent 2 it is floor(255 * 0.25 + 0.5) = 64. The ramp
    // uses integers throughout; its largest product, about 2 ^ 57, still fits in 64 bits.
    for (int64_t i = 0; i < count; ++i) {
        int64_t v;
        if (power) {
            v = int64_t(std::floor(double(max) * std::pow(double(i) / double(count - 1), exponent) +
                                   0.5));
        } else {
            v = (2 * i * max + (count - 1)) / (2 * (count - 1));
        }
        // The minimum keeps a floating-point result from rounding past MAX and overflowing the
        // field.
        Emit(*type, std::min(v, max));
    }
}

// Sorts a line by its first token: values, then header settings, then directives for the contents.
// The order matters, because header words must not open the body and the table words must be
// recognised before the rest is refused inside a table.
void Parser::Directive(const std::vector<Token>& tokens)
{
    const Token& head = tokens[0];
    const std::vector<Token> args(tokens.begin() + 1, tokens.end());
    if (head.kind == Token::String || (head.kind == Token::Word && FindType(head.text))) {
        if (m_table)
            Fail("inside a table every entry is a 'row'");
        StartBody();
        Values(tokens, 0);
        return;
    }
    if (head.kind != Token::Word)
        Fail("a line starts with a directive, a field type or a string");
    const std::string& word = head.text;
    static const char* const kHeaderWords[] = {"module", "subid", "product", "stamp",
                                               "variant", "option", "frame"};
    for (const char* h : kHeaderWords)
        if (word == h)
            return HeaderDirective(word, args);

    StartBody();
    if (word == "table") {
        if (m_table)
            Fail("a table inside a table (missing 'end'?)");
        Need(args, 1, 2, "table ENTRYSIZE [count16]");
        OpenTable t;
        t.entrySize = uint32_t(Integer(args[0], 1, 0x10000));
        t.countBytes = 4;
        if (args.size() == 2) {
            if (args[1].kind != Token::Word || args[1].text != "count16")
                Fail("usage: table ENTRYSIZE [count16]");
            t.countBytes = 2;
        }
        // The head is reserved as 16 zero bytes at once, so the rows follow it directly even if no
        // 'head' line comes.
        t.head = m_block.size();
        t.line = m_line;
        m_block.resize(m_block.size() + kTableHeadSize, 0);
        m_table = t;
    } else if (word == "head") {
        // Rows are appended behind the head, and the block is cut back below, so a 'head' after a
        // row would destroy that row.
        if (!m_table || m_table->rows || m_table->headFilled)
            Fail("'head' belongs right after 'table', once");
        // The block is shortened to just behind the count so that Values can append as usual, then
        // filled up with zeros to the full head. A 4-byte count leaves 12 bytes for the values,
        // count16 leaves 14.
        const size_t before = m_block.size();
        m_block.resize(m_table->head + m_table->countBytes);
        Values(tokens, 1);
        if (m_block.size() > m_table->head + kTableHeadSize)
            Fail("the table head holds " + std::to_string(kTableHeadSize - m_table->countBytes) +
                 " bytes after its count");
        m_block.resize(std::max(before, m_table->head + kTableHeadSize), 0);
        m_table->headFilled = true;
    } else if (word == "row") {
        if (!m_table)
            Fail("'row' outside a table");
        // A short row is filled with zeros to the entry size: with entries of 8 bytes, "row u16 1
        // 2" gives 01 00 02 00 and four zero bytes. A row without values is an entry of zeros.
        const size_t start = m_block.size();
        Values(tokens, 1);
        if (m_block.size() - start > m_table->entrySize)
            Fail("the row has " + std::to_string(m_block.size() - start) +
                 " bytes; the table's entries have " + std::to_string(m_table->entrySize));
        m_block.resize(start + m_table->entrySize, 0);
        if (++m_table->rows > (m_table->countBytes == 2 ? 0xFFFFu : 0xFFFFFFFFu))
            Fail("too many rows for the table's count");
    } else if (word == "end") {
        if (!m_table)
            Fail("'end' without a table");
        Need(args, 0, 0, "end");
        // The number of rows is known only now and goes into the bytes kept free at the start of
        // the head.
        if (m_table->countBytes == 2)
            ippdef::SetWordIntel(&m_block[m_table->head], uint16_t(m_table->rows));
        else
            ippdef::SetDwordIntel(&m_block[m_table->head], m_table->rows);
        m_table.reset();
    } else if (m_table) {
        // Reached by words that are not table directives, so 'label', 'at', 'zero' and the curves
        // cannot break up the rows. A row may still refer to a label with '@'.
        Fail("'" + word + "' inside a table (missing 'end'?)");
    } else if (word == "zero") {
        Need(args, 1, 1, "zero COUNT");
        m_block.resize(m_block.size() + size_t(Integer(args[0], 0, 0x1000000)), 0);
    } else if (word == "at") {
        Need(args, 1, 1, "at OFFSET");
        const size_t offset = size_t(Integer(args[0], 0, 0x10000000));
        // The block can only move forward. The present offset itself is allowed and adds nothing.
        if (offset < m_block.size())
            Fail("the block is already at offset " + std::to_string(m_block.size()) +
                 ", past " + args[0].text);
        m_block.resize(offset, 0);
    } else if (word == "label") {
        Need(args, 1, 1, "label NAME");
        if (args[0].kind != Token::Word)
            Fail("usage: label NAME");
        // The label marks the offset of the next byte to be written. emplace leaves an existing
        // entry alone and reports it, which reveals a repeated name.
        if (!m_labels.emplace(args[0].text, uint32_t(m_block.size())).second)
            Fail("label '" + args[0].text + "' defined twice");
    } else if (word == "ramp" || word == "power") {
        Generator(args, word == "power");
    } else {
        Fail("unknown directive '" + word + "'");
    }
    if (m_block.size() > kMaxBlock)
        Fail("the block grows beyond 4 GB");
}

// The order of the steps matters: settings are checked before the frame uses them, and labels are
// resolved when the block has its final contents.
void Parser::Finish()
{
    if (m_table) {
        // Points the message at the line that opened the table instead of the last line of the
        // source.
        m_line = m_table->line;
        Fail("table without 'end'");
    }
    m_line = 0;
    if (!m_haveModule)
        Fail("no 'module'");
    if (!m_haveProduct)
        Fail("no 'product'");
    if (!m_haveStamp)
        Fail("no 'stamp'");
    // A source without contents has not started its body yet. With a frame this still yields a
    // block, of 32 + 16 = 48 bytes; without one the block stays empty and is refused below.
    StartBody();
    if (m_source.frame) {
        const Frame& frame = *m_source.frame;
        // The trailer is not appended yet but counts towards the stored size: 10 bytes of contents
        // give 32 + 10 + 16 = 58.
        const size_t size = m_block.size() + kTrailerSize;
        if (size > kMaxBlock)
            Fail("the block grows beyond 4 GB");
        std::copy(frame.tag.begin(), frame.tag.end(), m_block.begin());
        ippdef::SetDwordIntel(&m_block[8], frame.version);
        ippdef::SetDwordIntel(&m_block[12], uint32_t(size));
        m_block.insert(m_block.end(), frame.tag.begin(), frame.tag.end());
        m_block.resize(m_block.size() + 4);
        ippdef::SetDwordIntel(&m_block[m_block.size() - 4], 0xFFFFFFFF);
        m_block.insert(m_block.end(), {'/', 'e', 'n', 'd'});
    }
    if (m_block.empty())
        Fail("the block is empty");
    // The frame's header was part of the block from the start, so the recorded offsets are still
    // right. An offset too large for its field is an error and is not cut off: a u16 reaches
    // 65535, an i16 32767.
    for (const Fixup& f : m_fixups) {
        m_line = f.line;
        auto it = m_labels.find(f.label);
        if (it == m_labels.end())
            Fail("no label '" + f.label + "'");
        const uint64_t high = f.type.isSigned ? (1ull << (8 * f.type.width - 1)) - 1
                                              : (1ull << (8 * f.type.width)) - 1;
        if (it->second > high)
            Fail("offset of '" + f.label + "' does not fit in " + f.type.name);
        for (unsigned i = 0; i < f.type.width; ++i)
            m_block[f.at + i] = uint8_t(it->second >> (8 * i));
    }
}

BlockSource Parser::Run(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Counted before the line is split, so that errors from Tokenize already carry the right
        // number.
        ++m_line;
        const std::vector<Token> tokens = Tokenize(line);
        if (!tokens.empty())
            Directive(tokens);
    }
    Finish();
    return m_source;
}

} // namespace

// Uses a fresh parser for each source, so no labels or settings pass from one to the next. Errors
// leave as SourceError.
BlockSource ParseBlockSource(const std::string& path, const std::string& text)
{
    return Parser(path).Run(text);
}

} // namespace ippbuild
