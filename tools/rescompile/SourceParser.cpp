/*
 * Turns the text of a resource source into a list of Blocks in two passes. Lexer splits the whole
 * text into tokens closed by one End token; Parser then walks them by recursive descent, from
 * block through header to statement, which comes back to itself for nested bodies. ParseSource
 * reads a file and passes its text to ParseText, which runs both passes. The first mistake throws
 * CompileError, so a caller gets all blocks of a source or none. Keywords inside a block are
 * collected but not interpreted here.
 */
#include "SourceParser.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace rescompile {

namespace {

// For strings and literals, text holds the decoded bytes without quotes and may contain zero
// bytes; number is set for Number tokens. A default-made Token is already the End marker.
struct Token {
    enum Kind { Identifier, Number, String, CharLiteral, Punct, End } kind = End;
    std::string text;
    int64_t number = 0;
    int line = 0;
};

// Holds references to the text and file name, so both must outlive it; ParseText runs it as a
// temporary within one expression.
class Lexer {
public:
    Lexer(const std::string& text, const std::string& file) : m_text(text), m_file(file) {}

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        for (;;) {
            skipSpace();
            Token t;
            t.line = m_line;
            if (m_pos >= m_text.size()) {
                tokens.push_back(t);
                return tokens;
            }
            char c = m_text[m_pos];
            // The ctype functions are undefined for negative values other than EOF, and bytes
            // above 127 are negative where char is signed, hence the UChar casts.
            if (std::isalpha(UChar(c)) || c == '_') {
                t.kind = Token::Identifier;
                while (m_pos < m_text.size() && (std::isalnum(UChar(m_text[m_pos])) || m_text[m_pos] == '_'))
                    t.text += m_text[m_pos++];
            } else if (std::isdigit(UChar(c)) || (c == '-' && m_pos + 1 < m_text.size() && std::isdigit(UChar(m_text[m_pos + 1])))) {
                // A '-' gets here only with a digit directly after it; "- 5" ends in the
                // unexpected-character error.
                t.kind = Token::Number;
                t.number = number();
            } else if (c == '"') {
                t.kind = Token::String;
                t.text = quoted('"');
            } else if (c == '\'') {
                t.kind = Token::CharLiteral;
                t.text = quoted('\'');
                if (t.text.empty())
                    fail("empty character literal");
            } else if (std::string("(){}[],;=").find(c) != std::string::npos) {
                t.kind = Token::Punct;
                t.text = c;
                ++m_pos;
            } else {
                fail(std::string("unexpected character '") + c + "'");
            }
            tokens.push_back(std::move(t));
        }
    }

private:
    using UChar = unsigned char;

    [[noreturn]] void fail(const std::string& message) { throw CompileError(m_file, m_line, message); }

    void skipSpace()
    {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (std::isspace(UChar(c))) {
                ++m_pos;
            } else if (m_text.compare(m_pos, 2, "//") == 0) {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (m_text.compare(m_pos, 2, "/*") == 0) {
                // m_line moves on inside the comment, so the opening line is kept for the error
                // message. The first closing mark ends the comment; comments do not nest.
                int startLine = m_line;
                m_pos += 2;
                while (m_pos < m_text.size() && m_text.compare(m_pos, 2, "*/") != 0) {
                    if (m_text[m_pos] == '\n')
                        ++m_line;
                    ++m_pos;
                }
                if (m_pos >= m_text.size())
                    throw CompileError(m_file, startLine, "comment not closed");
                m_pos += 2;
            } else {
                return;
            }
        }
    }

    // The sign comes before the prefix, so -0x10 gives -16, and a leading zero does not mean
    // octal: 010 is 10. Results lie between -4294967295 and 4294967295; the narrower range of a
    // field is checked where the value is used.
    int64_t number()
    {
        bool negative = m_text[m_pos] == '-';
        if (negative)
            ++m_pos;
        int base = 10;
        if (m_text.compare(m_pos, 2, "0x") == 0 || m_text.compare(m_pos, 2, "0X") == 0) {
            base = 16;
            m_pos += 2;
        } else if (m_text.compare(m_pos, 2, "0b") == 0) {
            base = 2;
            m_pos += 2;
        }
        uint64_t value = 0;
        size_t digits = 0;
        // Letters are read too, so 12ab fails as a bad digit instead of splitting into a number
        // and an identifier.
        while (m_pos < m_text.size() && std::isalnum(UChar(m_text[m_pos]))) {
            char c = char(std::tolower(UChar(m_text[m_pos])));
            int d = std::isdigit(UChar(c)) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
            if (d >= base)
                fail("bad digit in number");
            value = value * uint64_t(base) + uint64_t(d);
            // Tested after each digit: value is then at most 0xFFFFFFFF, so the next step, at most
            // times 16 plus 15, fits in 64 bits and cannot wrap past this test.
            if (value > 0xFFFFFFFFull)
                fail("number too large");
            ++m_pos;
            ++digits;
        }
        if (!digits)
            fail("number without digits");
        return negative ? -int64_t(value) : int64_t(value);
    }

    // Starts on the opening quote and leaves m_pos behind the closing one. A raw line end is an
    // error, so a forgotten quote is reported on its own line.
    std::string quoted(char quote)
    {
        std::string out;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size() || m_text[m_pos] == '\n')
                fail(quote == '"' ? "string not closed" : "character literal not closed");
            char c = m_text[m_pos++];
            if (c == quote)
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                fail("escape at end of file");
            char e = m_text[m_pos++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '0': out += '\0'; break;
            case '\\': case '"': case '\'': out += e; break;
            case 'x': {
                // Exactly two digits are taken: \x141 is the byte 20 followed by the character 1.
                // At the end of the text h is 0, which fails as a non-digit.
                int value = 0;
                for (int i = 0; i < 2; ++i) {
                    char h = m_pos < m_text.size() ? char(std::tolower(UChar(m_text[m_pos]))) : 0;
                    if (!std::isxdigit(UChar(h)))
                        fail("\\x needs two hex digits");
                    value = value * 16 + (std::isdigit(UChar(h)) ? h - '0' : h - 'a' + 10);
                    ++m_pos;
                }
                out += char(value);
                break;
            }
            default:
                fail(std::string("unknown escape \\") + e);
            }
        }
    }

    const std::string& m_text;
    const std::string& m_file;
    size_t m_pos = 0;
    int m_line = 1;
};

// Nothing changes m_tokens after construction, so the references from peek() and next() stay valid
// during nested calls. The vector must end in an End token, as Lexer::run() leaves it.
class Parser {
public:
    Parser(std::vector<Token> tokens, std::string file, std::string directory)
        : m_tokens(std::move(tokens)), m_file(std::move(file)), m_directory(std::move(directory)) {}

    std::vector<Block> run()
    {
        std::vector<Block> blocks;
        while (peek().kind != Token::End)
            blocks.push_back(block());
        return blocks;
    }

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    // Stays on the last token: at End it returns End again, so a truncated source leads to an
    // error message instead of a read beyond the vector.
    const Token& next() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }
    [[noreturn]] void fail(const Token& at, const std::string& message) { throw CompileError(m_file, at.line, message); }
    bool isPunct(const char* p) const { return peek().kind == Token::Punct && peek().text == p; }
    void expect(const char* p)
    {
        if (!isPunct(p))
            fail(peek(), std::string("expected '") + p + "'" + found());
        next();
    }
    std::string found() const
    {
        const Token& t = peek();
        switch (t.kind) {
        case Token::End: return " at end of file";
        case Token::String: return ", found a string";
        case Token::Number: return ", found a number";
        default: return ", found '" + t.text + "'";
        }
    }

    Block block()
    {
        const Token& head = next();
        Block b;
        b.file = m_file;
        b.directory = m_directory;
        b.line = head.line;
        if (head.kind == Token::Identifier && head.text == "resource") {
            b.kind = Block::Resource;
            const Token& type = next();
            if (type.kind != Token::CharLiteral || type.text.size() != 4)
                fail(type, "resource type must be a four-character literal such as 'STR#'");
            // The first character takes the highest byte: 'STR#' becomes 0x53545223. The uint8_t
            // casts stop bytes above 127 from extending their sign into the others.
            b.type = (uint32_t(uint8_t(type.text[0])) << 24) | (uint32_t(uint8_t(type.text[1])) << 16) |
                     (uint32_t(uint8_t(type.text[2])) << 8) | uint8_t(type.text[3]);
        } else if (head.kind == Token::Identifier && head.text == "iconfamily") {
            b.kind = Block::IconFamily;
        } else {
            fail(head, "expected 'resource' or 'iconfamily'");
        }
        header(b);
        expect("{");
        while (!isPunct("}")) {
            if (peek().kind == Token::End)
                fail(peek(), "block of line " + std::to_string(b.line) + " not closed");
            b.body.push_back(statement());
        }
        next();
        return b;
    }

    // After the id, a name and attributes may come in any order. A second name is refused; a
    // repeated attribute just sets its bit again. purgeable with preload gives 32 + 4 = 36.
    void header(Block& b)
    {
        expect("(");
        const Token& id = next();
        if (id.kind != Token::Number || id.number < -32768 || id.number > 32767)
            fail(id, "resource id must be a number from -32768 to 32767");
        b.id = int16_t(id.number);
        while (isPunct(",")) {
            next();
            const Token& t = next();
            if (t.kind == Token::String) {
                if (b.hasName)
                    fail(t, "resource has two names");
                if (t.text.size() > 255)
                    fail(t, "resource name longer than 255 bytes");
                b.hasName = true;
                b.name = t.text;
            } else if (t.kind == Token::Identifier) {
                static const std::pair<const char*, uint8_t> attributes[] = {
                    {"sysheap", 64}, {"purgeable", 32}, {"locked", 16}, {"protected", 8}, {"preload", 4}};
                bool known = false;
                for (auto& [name, bit] : attributes)
                    if (t.text == name) {
                        b.attributes |= bit;
                        known = true;
                    }
                if (!known)
                    fail(t, "unknown resource attribute '" + t.text + "'");
            } else {
                fail(t, "expected a name or an attribute");
            }
        }
        expect(")");
    }

    // A leading identifier becomes the keyword and later ones are values: in item "Open" key "O";
    // the word key is the second value. A statement that starts with a string or number keeps an
    // empty keyword. It ends at its ';' or, if it has a body, at the closing brace.
    Statement statement()
    {
        Statement s;
        s.line = peek().line;
        if (peek().kind == Token::Identifier) {
            s.keyword = next().text;
            if (isPunct("[")) {
                next();
                const Token& w = next();
                if (w.kind != Token::Number || w.number <= 0 || w.number > 65536)
                    fail(w, "field width must be a positive number");
                s.width = w.number;
                expect("]");
            }
            if (isPunct("="))
                next();
        }
        while (!isPunct(";")) {
            // Commas are optional between numbers, but they matter between strings: "a", "b" gives
            // two values, while "a" "b" joins into one.
            if (isPunct(",")) {
                next();
                continue;
            }
            if (isPunct("{")) {
                statementBody(s);
                return s;
            }
            const Token& t = next();
            Value v;
            v.line = t.line;
            switch (t.kind) {
            case Token::Number: v.kind = Value::Number; v.number = t.number; break;
            case Token::String:
                v.kind = Value::String;
                v.text = t.text;
                while (peek().kind == Token::String)  // adjacent strings join
                    v.text += next().text;
                break;
            case Token::CharLiteral: v.kind = Value::CharLiteral; v.text = t.text; break;
            case Token::Identifier: v.kind = Value::Identifier; v.text = t.text; break;
            default: fail(t, "expected ';' after the statement" + std::string(t.kind == Token::End ? " at end of file" : ""));
            }
            s.values.push_back(std::move(v));
        }
        next();
        if (s.keyword.empty() && s.values.empty())
            fail(peek(), "empty statement");
        return s;
    }

    // keyword values { statements }: the braces end the statement (a ';' after them is allowed).
    void statementBody(Statement& s)
    {
        const Token& open = next();
        s.hasBody = true;
        while (!isPunct("}")) {
            if (peek().kind == Token::End)
                fail(peek(), "'{' of line " + std::to_string(open.line) + " not closed");
            // Each nested statement consumes its own closing brace, so the brace this loop sees is
            // the one that ends this body.
            s.body.push_back(statement());
        }
        next();
        if (isPunct(";"))
            next();
    }

    std::vector<Token> m_tokens;
    std::string m_file;
    std::string m_directory;
    size_t m_pos = 0;
};

} // namespace

// The lexer finishes before the parser starts, so a bad character near the end is reported ahead
// of a syntax error near the top. Nothing is opened here; directory is only stored in the blocks.
std::vector<Block> ParseText(const std::string& text, const std::string& file, const std::string& directory)
{
    return Parser(Lexer(text, file).run(), file, directory).run();
}

std::vector<Block> ParseSource(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CompileError(path, 0, "cannot open the source");
    std::ostringstream text;
    text << in.rdbuf();
    std::string directory = ".";
    // src/a.r gives src, a bare a.r leaves ".", and /a.r gives "/", because cutting at position 0
    // would leave an empty string instead of the root.
    if (size_t slash = path.find_last_of('/'); slash != std::string::npos)
        directory = path.substr(0, slash == 0 ? 1 : slash);
    return ParseText(text.str(), path, directory);
}

std::string TypeName(uint32_t type)
{
    std::string name = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Bytes outside 32 to 126 become '?', so the text is printable but different types can
        // look alike; it suits messages, not comparisons.
        char c = char(type >> shift);
        name += (c >= 32 && c < 127) ? c : '?';
    }
    return name + "'";
}

} // namespace rescompile
