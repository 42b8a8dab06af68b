/*
 * Turns the statements of a resource description into big-endian bytes. There are two ways in:
 * WriteRaw appends the bytes of one raw field to the output, while Fields sorts a block's
 * statements by keyword and lets the caller fetch each by name with a fallback. Both read their
 * numbers, strings and named choices through the same value functions, which check kind and range.
 * Faults go to ctx.fail with the source line, and the code after such a call relies on it not
 * returning.
 */
#include "Encoding.h"

#include <fstream>
#include <sstream>

namespace rescompile {

// A relative path is taken from the directory of the block, not from the one the program runs in;
// a leading '/' leaves the path as it is.
std::string Context::resolve(const std::string& relative) const
{
    if (!relative.empty() && relative[0] == '/')
        return relative;
    return block.directory + "/" + relative;
}

// Keeps the low 16 bits and checks no range, which is the caller's task. -2 and 65534 both give FF
// FE, so signed and unsigned fields can share it.
void PutBE16(Bytes& out, int64_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void PutBE32(Bytes& out, int64_t v)
{
    // PutBE16 drops the bits above its 16, so the halves need no masking: 0x12345678 gives 12 34
    // 56 78.
    PutBE16(out, v >> 16);
    PutBE16(out, v);
}

void PutPString(Bytes& out, const std::string& text, Context& ctx, int line)
{
    // The length is stored in one byte, so 255 is the most it can express.
    if (text.size() > 255)
        ctx.fail(line, "string longer than 255 bytes");
    out.push_back(uint8_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// A character literal of up to four bytes is packed with the first byte highest, so 'AB' is
// 0x4142. The uint8_t cast keeps bytes above 127 from spreading their sign bit over the others.
// true and false count as 1 and 0.
int64_t IntegerValue(const Value& v, int64_t min, int64_t max, Context& ctx)
{
    int64_t n = 0;
    if (v.kind == Value::Number)
        n = v.number;
    else if (v.kind == Value::CharLiteral && v.text.size() <= 4)
        for (char c : v.text)
            n = (n << 8) | uint8_t(c);
    else if (v.kind == Value::Identifier && (v.text == "true" || v.text == "false"))
        n = v.text == "true";
    else
        ctx.fail(v.line, "expected a number");
    // The unsigned bit pattern of a signed field is accepted as well.
    int64_t unsignedMax = min < 0 ? max * 2 + 1 : max;
    // For -32768..32767 the upper limit becomes 32767 * 2 + 1 = 65535, while a range that starts
    // at 0 keeps its own maximum. The message names only the range that was asked for.
    if (n < min || n > unsignedMax)
        ctx.fail(v.line, "number " + std::to_string(n) + " out of range " + std::to_string(min) + ".." +
                             std::to_string(max));
    return n;
}

std::string StringValue(const Value& v, Context& ctx)
{
    if (v.kind != Value::String)
        ctx.fail(v.line, "expected a string");
    return v.text;
}

uint32_t OSTypeValue(const Value& v, Context& ctx)
{
    // IntegerValue would also take a shorter literal and pack it into the low bytes, so the length
    // is checked here first. A plain number is still accepted as a code.
    if (v.kind == Value::CharLiteral && v.text.size() != 4)
        ctx.fail(v.line, "a four-character code needs exactly four characters");
    return uint32_t(IntegerValue(v, 0, 0xFFFFFFFFll, ctx));
}

// A number is returned as it stands, without a look at the table or any range. Names must match
// exactly, and the error lists the known ones.
int64_t ChoiceValue(const Value& v, const std::map<std::string, int64_t>& table, Context& ctx)
{
    if (v.kind == Value::Number)
        return v.number;
    if (v.kind == Value::Identifier)
        if (auto it = table.find(v.text); it != table.end())
            return it->second;
    std::string known;
    for (auto& [name, value] : table)
        known += (known.empty() ? "" : ", ") + name;
    ctx.fail(v.line, "expected a number or one of: " + known);
}

Bytes ReadFileBytes(const std::string& path, Context& ctx, int line)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        ctx.fail(line, "cannot read " + path);
    std::ostringstream data;
    data << in.rdbuf();
    std::string s = data.str();
    // Recorded only once the file has been opened, so a path that could not be read does not
    // appear among the dependencies.
    ctx.dependencies.push_back(path);
    return Bytes(s.begin(), s.end());
}

namespace {

// The lowest and highest value for each integer keyword. WriteRaw also uses the lookup to tell
// whether a keyword is an integer field at all.
const std::map<std::string, std::pair<int64_t, int64_t>> kIntegerFields = {
    {"int8", {-128, 127}},        {"uint8", {0, 255}},          {"int16", {-32768, 32767}},
    {"uint16", {0, 65535}},       {"int32", {-2147483648ll, 2147483647ll}},
    {"uint32", {0, 4294967295ll}}};

void PutInteger(Bytes& out, int64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Reads the size off the digits in the name, with 4 bytes for whatever has neither 8 nor 16. That
// holds for the six keywords of kIntegerFields, the only ones passed in.
int FieldBytes(const std::string& keyword)
{
    return keyword.find("8") != std::string::npos ? 1 : keyword.find("16") != std::string::npos ? 2 : 4;
}

void PutHex(Bytes& out, const std::string& text, Context& ctx, int line)
{
    // Holds the first digit of a pair, or -1 between pairs. Spaces and underscores may even split
    // a pair, so "7 f" gives 7 * 16 + 15 = 127. A pair cannot run on into the next string, as each
    // call checks for a digit left over.
    int pending = -1;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '_')
            continue;
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0)
            ctx.fail(line, std::string("bad hex digit '") + c + "'");
        if (pending < 0) {
            pending = d;
        } else {
            out.push_back(uint8_t(pending * 16 + d));
            pending = -1;
        }
    }
    if (pending >= 0)
        ctx.fail(line, "odd number of hex digits");
}

void RequireCount(const Statement& s, size_t multiple, Context& ctx, const char* what)
{
    // No values at all is an error too, although 0 is a multiple of everything. Several groups are
    // fine: eight numbers make two rects.
    if (s.values.empty() || s.values.size() % multiple)
        ctx.fail(s.line, s.keyword + " takes " + what);
}

} // namespace

// The set has to match the keywords that WriteRaw handles. One added only here would end in its
// "unknown field type" error.
bool IsRawKeyword(const std::string& k)
{
    static const std::set<std::string> raw = {"int8", "uint8", "int16", "uint16", "int32", "uint32",
                                              "ostype", "bool", "pstring", "cstring", "hex", "fill",
                                              "align", "file", "rect", "point", "rgb"};
    return raw.count(k) > 0;
}

void WriteRaw(const Statement& s, Bytes& out, Context& ctx)
{
    const std::string& k = s.keyword;
    if (s.hasBody)
        ctx.fail(s.line, "field '" + k + "' takes no { } block");
    // A negative width means that none was written.
    if (s.width >= 0 && k != "pstring" && k != "cstring")
        ctx.fail(s.line, "only pstring and cstring take a [width]");
    if (auto it = kIntegerFields.find(k); it != kIntegerFields.end()) {
        RequireCount(s, 1, ctx, "one or more numbers");
        for (const Value& v : s.values)
            PutInteger(out, IntegerValue(v, it->second.first, it->second.second, ctx), FieldBytes(k));
    } else if (k == "ostype") {
        RequireCount(s, 1, ctx, "one or more four-character codes");
        for (const Value& v : s.values)
            PutBE32(out, OSTypeValue(v, ctx));
    } else if (k == "bool") {
        RequireCount(s, 1, ctx, "true or false");
        for (const Value& v : s.values)
            out.push_back(uint8_t(IntegerValue(v, 0, 1, ctx)));
    } else if (k == "pstring" || k == "cstring") {
        RequireCount(s, 1, ctx, "one or more strings");
        for (const Value& v : s.values) {
            std::string text = StringValue(v, ctx);
            // The width applies to each string by itself, so the padding is measured from where
            // this one starts.
            size_t start = out.size();
            if (k == "pstring") {
                // The length byte counts towards the width: pstring[4] holds at most three
                // characters. In a cstring the closing zero takes that place.
                if (s.width >= 0 && int64_t(text.size()) + 1 > s.width)
                    ctx.fail(v.line, "string does not fit pstring[" + std::to_string(s.width) + "]");
                PutPString(out, text, ctx, v.line);
            } else {
                if (s.width >= 0 && int64_t(text.size()) + 1 > s.width)
                    ctx.fail(v.line, "string does not fit cstring[" + std::to_string(s.width) + "]");
                out.insert(out.end(), text.begin(), text.end());
                out.push_back(0);
            }
            // Only ever pads with zeros and never cuts, because longer strings were refused above.
            if (s.width >= 0)
                out.resize(start + size_t(s.width), 0);
        }
    } else if (k == "hex") {
        RequireCount(s, 1, ctx, "one or more strings of hex digits");
        for (const Value& v : s.values)
            PutHex(out, StringValue(v, ctx), ctx, v.line);
    } else if (k == "fill") {
        if (s.values.empty() || s.values.size() > 2)
            ctx.fail(s.line, "fill takes a count and an optional byte value");
        int64_t count = IntegerValue(s.values[0], 0, 0x1000000, ctx);
        int64_t byte = s.values.size() > 1 ? IntegerValue(s.values[1], 0, 255, ctx) : 0;
        out.insert(out.end(), size_t(count), uint8_t(byte));
    } else if (k == "align") {
        if (s.values.size() != 1)
            ctx.fail(s.line, "align takes one number");
        // The lower limit of 1 keeps the remainder below from dividing by zero.
        int64_t to = IntegerValue(s.values[0], 1, 65536, ctx);
        // Alignment counts from the start of out, so it includes whatever earlier fields wrote. At
        // size 5, align 4 adds three zeros; at size 8 it adds none.
        while (out.size() % size_t(to))
            out.push_back(0);
    } else if (k == "file") {
        if (s.values.size() != 1)
            ctx.fail(s.line, "file takes one path");
        Bytes data = ReadFileBytes(ctx.resolve(StringValue(s.values[0], ctx)), ctx, s.line);
        out.insert(out.end(), data.begin(), data.end());
    } else if (k == "rect" || k == "point" || k == "rgb") {
        size_t n = k == "rect" ? 4 : k == "point" ? 2 : 3;
        RequireCount(s, n, ctx, k == "rect" ? "top, left, bottom, right" : k == "point" ? "v, h" : "red, green, blue");
        for (const Value& v : s.values)
            PutBE16(out, IntegerValue(v, k == "rgb" ? 0 : -32768, k == "rgb" ? 65535 : 32767, ctx));
    } else {
        ctx.fail(s.line, "unknown field type '" + k + "'");
    }
}

Fields::Fields(Context& ctx, std::set<std::string> names, std::set<std::string> itemKeywords)
    : Fields(ctx, ctx.block.body, TypeName(ctx.block.type) + " resource", std::move(names),
             std::move(itemKeywords))
{
}

// Keeps pointers to the statements, not copies, so the vector must outlive this object and stay
// unchanged. Item statements are kept in source order and may repeat, whereas a named field may be
// given once.
Fields::Fields(Context& ctx, const std::vector<Statement>& statements, const std::string& what,
               std::set<std::string> names, std::set<std::string> itemKeywords)
    : m_ctx(ctx)
{
    for (const Statement& s : statements) {
        if (s.hasBody)
            ctx.fail(s.line, "'" + s.keyword + "' takes no { } block here");
        // Tested before the checks on names, so an empty string among the item keywords lets
        // statements of bare values through. The width of an item is not checked here.
        if (itemKeywords.count(s.keyword)) {
            m_items.push_back(&s);
            continue;
        }
        if (s.keyword.empty())
            ctx.fail(s.line, "a " + what + " takes no bare values here");
        if (!names.count(s.keyword)) {
            std::string known;
            for (const std::string& n : names)
                known += (known.empty() ? "" : ", ") + n;
            // The empty keyword is left out of the list because it has no name to show.
            for (const std::string& n : itemKeywords)
                if (!n.empty())
                    known += (known.empty() ? "" : ", ") + n;
            ctx.fail(s.line, "unknown field '" + s.keyword + "' for " + what +
                                 (known.empty() ? "" : " (fields: " + known + ")"));
        }
        if (m_named.count(s.keyword))
            ctx.fail(s.line, "field '" + s.keyword + "' given twice (first on line " +
                                 std::to_string(m_named[s.keyword]->line) + ")");
        if (s.width >= 0)
            ctx.fail(s.line, "field '" + s.keyword + "' takes no [width]");
        m_named[s.keyword] = &s;
    }
}

// Returns null for a field that was not given, which the getters below turn into their fallback.
const Statement* Fields::find(const std::string& name) const
{
    auto it = m_named.find(name);
    return it == m_named.end() ? nullptr : it->second;
}

const Value& Fields::single(const Statement& s) const
{
    if (s.values.size() != 1)
        m_ctx.fail(s.line, "field '" + s.keyword + "' takes one value");
    return s.values[0];
}

// The range applies only to a value from the source; the fallback is returned unchecked.
int64_t Fields::integer(const std::string& name, int64_t fallback, int64_t min, int64_t max) const
{
    const Statement* s = find(name);
    return s ? IntegerValue(single(*s), min, max, m_ctx) : fallback;
}

std::string Fields::string(const std::string& name, const std::string& fallback, size_t maxBytes) const
{
    const Statement* s = find(name);
    if (!s)
        return fallback;
    std::string text = StringValue(single(*s), m_ctx);
    // The limit counts bytes, not characters, and a string of exactly maxBytes still fits.
    if (text.size() > maxBytes)
        m_ctx.fail(s->line, "field '" + name + "' longer than " + std::to_string(maxBytes) + " bytes");
    return text;
}

int64_t Fields::choice(const std::string& name, int64_t fallback, const std::map<std::string, int64_t>& table) const
{
    const Statement* s = find(name);
    return s ? ChoiceValue(single(*s), table, m_ctx) : fallback;
}

// Combines all the values with OR, so names that stand for 1 and 4 give 5, and a repeated name
// changes nothing. A field without values is an error; to clear every flag the source has to say
// 0.
int64_t Fields::flags(const std::string& name, int64_t fallback, const std::map<std::string, int64_t>& table) const
{
    const Statement* s = find(name);
    if (!s)
        return fallback;
    if (s->values.empty())
        m_ctx.fail(s->line, "field '" + name + "' needs a value");
    int64_t bits = 0;
    for (const Value& v : s->values)
        bits |= ChoiceValue(v, table, m_ctx);
    return bits;
}

} // namespace rescompile
