// Turning statements into resource bytes: the generic typed fields that serve any type, and the
// helpers the per-type templates read their fields with.
#pragma once

#include "SourceParser.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace rescompile {

using Bytes = std::vector<uint8_t>;

struct Context {
    const Block& block;
    std::vector<std::string>& dependencies;  // files read, for the build's dependency list
    [[noreturn]] void fail(int line, const std::string& message) const { throw CompileError(block.file, line, message); }
    std::string resolve(const std::string& relative) const;
};

// True for int8, uint8, int16, uint16, int32, uint32, ostype, bool, pstring, cstring, hex, fill,
// align, file, rect, point and rgb.
bool IsRawKeyword(const std::string& keyword);
void WriteRaw(const Statement& s, Bytes& out, Context& ctx);
Bytes ReadFileBytes(const std::string& path, Context& ctx, int line);

// A four-character code ('PPob', 'end.') as its 32-bit value.
constexpr uint32_t Code(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
           uint8_t(c[3]);
}

void PutBE16(Bytes& out, int64_t v);
void PutBE32(Bytes& out, int64_t v);
void PutPString(Bytes& out, const std::string& text, Context& ctx, int line);

// Range-checked conversions of one value. Signed fields also take the unsigned bit pattern
// (0xFFFF for an int16 of -1).
int64_t IntegerValue(const Value& v, int64_t min, int64_t max, Context& ctx);
std::string StringValue(const Value& v, Context& ctx);
uint32_t OSTypeValue(const Value& v, Context& ctx);

// Named fields of a template: each name at most once, unknown names refused; statements whose
// keyword is in the item list (or bare statements, with "" in it) are kept in order as items.
class Fields {
public:
    Fields(Context& ctx, std::set<std::string> names, std::set<std::string> itemKeywords);
    // The same over the statements of a nested record (keyword { ... }).
    Fields(Context& ctx, const std::vector<Statement>& statements, const std::string& what,
           std::set<std::string> names, std::set<std::string> itemKeywords);

    const Statement* find(const std::string& name) const;
    int64_t integer(const std::string& name, int64_t fallback, int64_t min, int64_t max) const;
    std::string string(const std::string& name, const std::string& fallback, size_t maxBytes) const;
    // One identifier (or number) from a table of names.
    int64_t choice(const std::string& name, int64_t fallback, const std::map<std::string, int64_t>& table) const;
    // Identifiers or numbers ORed together.
    int64_t flags(const std::string& name, int64_t fallback, const std::map<std::string, int64_t>& table) const;
    const std::vector<const Statement*>& items() const { return m_items; }
    Context& context() const { return m_ctx; }

private:
    const Value& single(const Statement& s) const;
    Context& m_ctx;
    std::map<std::string, const Statement*> m_named;
    std::vector<const Statement*> m_items;
};

int64_t ChoiceValue(const Value& v, const std::map<std::string, int64_t>& table, Context& ctx);

} // namespace rescompile
