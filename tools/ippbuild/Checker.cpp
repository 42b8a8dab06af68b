/*
 * Walks an image-processing parameter file held in memory from its header through the module
 * directory and module blocks down to the product entries, adding listing lines for what it finds
 * and problem lines for what is wrong. Each level is read only after its range has been checked.
 * Ranges that pass are collected as regions, and once the modules are done these are sorted to
 * find overlaps and unclaimed bytes. The requested product codes come last, since they are looked
 * up among keys gathered on the way.
 */
#include "tools/ippbuild/Checker.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace ippcheck {

namespace {

// Product blocks with the common framing: tag, version (header and trailer).
struct Framing {
    uint32_t module;
    const char* tag;
    uint32_t version;
};
// Modules absent from this table are listed as raw and their product blocks get no framing check.
// Tags are padded with blanks because exactly 8 bytes are compared.
const Framing kFramed[] = {
    {0x10100, "AUPPSB  ", 0x20000},  // unsharp mask
    {0x10400, "FTPPSB  ", 0x20001},  // image-based dust and scratch reduction
    {0x10A00, "GGPPSB  ", 0x20000},  // grain reduction
};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 511 characters is cut, as vsnprintf keeps one byte of the buffer for the terminator.
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string Quote(const uint8_t* p, size_t n)
{
    std::string out = "\"";
    for (size_t i = 0; i < n; ++i)
        out += (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '"' && p[i] != '\\')
                   ? std::string(1, char(p[i]))
                   : Format("\\x%02X", p[i]);
    return out + "\"";
}

class Examiner {
public:
    // Only references are kept, so all three arguments must outlive the examiner. Regions and keys
    // pile up in its members, so one examiner serves one run.
    Examiner(const std::vector<uint8_t>& file, const Options& options, Report& report)
        : m_file(file), m_options(options), m_report(report)
    {
    }

    void Run();

private:
    // Little-endian reads; the caller has checked the range.
    uint32_t U32(uint64_t at) const
    {
        // The casts precede the shifts because a plain uint8_t is promoted to int, where a top
        // byte of 0x80 or more would reach the sign bit. Bytes 00 00 01 00 give 0x10000.
        return uint32_t(m_file[at]) | uint32_t(m_file[at + 1]) << 8 |
               uint32_t(m_file[at + 2]) << 16 | uint32_t(m_file[at + 3]) << 24;
    }
    uint16_t U16(uint64_t at) const { return uint16_t(m_file[at] | m_file[at + 1] << 8); }
    bool Fits(uint64_t at, uint64_t length, uint64_t end) const
    {
        // Subtracting after the first test avoids the wrap that at + length could suffer. With at
        // 100 and end 120, a length of 20 fits and 21 does not.
        return at <= end && length <= end - at;
    }
    bool Same(uint64_t at, const char* text, size_t n) const
    {
        return std::equal(text, text + n, m_file.begin() + at);
    }
    bool Zero(uint64_t at, size_t n) const
    {
        return std::all_of(m_file.begin() + at, m_file.begin() + at + n,
                           [](uint8_t b) { return b == 0; });
    }
    void Problem(std::string text) { m_report.problems.push_back(std::move(text)); }
    void Region(uint64_t start, uint64_t end, std::string name)
    {
        m_regions.push_back({start, end, std::move(name)});
    }

    bool Header();
    void Module(uint32_t index);
    void Product(uint32_t moduleId, uint64_t module, uint64_t moduleEnd, uint64_t entriesEnd,
                 uint32_t index, const std::string& where);
    void Layout();
    void Coverage();

    struct Span {
        uint64_t start, end;
        std::string name;
    };

    const std::vector<uint8_t>& m_file;
    const Options& m_options;
    Report& m_report;
    uint32_t m_moduleCount = 0;
    std::vector<Span> m_regions;
    // module id -> product keys (code, option) of its first subId 0 block
    std::map<uint32_t, std::set<std::string>> m_products;
    std::set<std::pair<uint32_t, uint16_t>> m_moduleKeys;
};

bool Examiner::Header()
{
    if (m_file.size() < 32) {
        Problem(Format("the file has %zu bytes, less than its 32-byte header", m_file.size()));
        return false;
    }
    if (!Same(0, "LVIPPDEF", 8))
        Problem("magic is " + Quote(&m_file[0], 8) + ", not \"LVIPPDEF\"");
    if (U32(8) != 0x00010000)
        Problem(Format("format version is 0x%X, not 0x10000", U32(8)));
    if (U32(12) != m_file.size())
        Problem(Format("header gives the file size %u, the file has %zu bytes", U32(12),
                       m_file.size()));
    if (!Zero(20, 12))
        Problem("reserved bytes 20 to 31 of the header are not zero");
    m_moduleCount = U32(16);
    // Widened to 64 bits because a count of 0x10000000 times 16 would wrap to 0 in 32 bits and
    // pass the next test.
    const uint64_t directoryEnd = 32 + uint64_t(m_moduleCount) * 16;
    if (directoryEnd > m_file.size()) {
        Problem(Format("the directory of %u modules ends at %llu, past the end of the file",
                       m_moduleCount, (unsigned long long)directoryEnd));
        return false;
    }
    Region(0, directoryEnd, "header and module directory");
    m_report.listing.push_back(Format("LVIPPDEF 0x%X, %zu bytes, %u module block%s", U32(8),
                                      m_file.size(), m_moduleCount,
                                      m_moduleCount == 1 ? "" : "s"));
    // A wrong magic, version or size did not return at once, so that such problems are reported
    // together; here they still keep Run from going on to the modules.
    return m_report.ok();
}

void Examiner::Module(uint32_t index)
{
    const uint64_t entry = 32 + uint64_t(index) * 16;
    const uint32_t id = U32(entry), size = U32(entry + 8), offset = U32(entry + 12);
    const uint16_t subId = U16(entry + 4);
    const std::string where = Format("module %u (0x%X, subId %u)", index, id, subId);
    if (U16(entry + 6) != 0)
        Problem(where + ": reserved directory bytes are not zero");
    // Only entries with subId 0 are recorded, so repeats under another subId raise no problem.
    if (subId == 0 && !m_moduleKeys.insert({id, subId}).second)
        Problem(where + ": a second directory entry for this id with subId 0, never read");
    // The offset counts from the start of the file. The 32-byte minimum covers the block header
    // fields, so this test must come before they are read.
    if (size < 32 || !Fits(offset, size, m_file.size())) {
        Problem(Format("%s: block of %u bytes at %u does not fit in the file", where.c_str(),
                       size, offset));
        return;
    }
    if (!Same(offset, "IPPB    ", 8))
        Problem(where + ": block tag is " + Quote(&m_file[offset], 8) + ", not \"IPPB    \"");
    if (U32(offset + 8) != id)
        Problem(Format("%s: block carries module id 0x%X", where.c_str(), U32(offset + 8)));
    if (U32(offset + 12) != size)
        Problem(Format("%s: block says %u bytes, the directory %u", where.c_str(),
                       U32(offset + 12), size));
    if (!Zero(offset + 20, 12))
        Problem(where + ": reserved bytes of the block header are not zero");
    const uint32_t count = U32(offset + 16);
    const uint64_t entriesEnd = uint64_t(offset) + 32 + uint64_t(count) * 32;
    // Entries take 32 bytes each after a 32-byte header, so a block of 96 bytes has room for at
    // most two. This keeps Product from reading entries outside the block.
    if (entriesEnd > uint64_t(offset) + size) {
        Problem(Format("%s: %u product entries run past the block", where.c_str(), count));
        return;
    }
    if (count == 0)
        Problem(where + ": no product entries");
    // The product blocks add their own regions, which lets Layout find gaps inside a module block
    // too.
    Region(offset, entriesEnd, where + " header and product entries");
    m_report.listing.push_back(Format("%s: %u bytes at %u, %u product%s", where.c_str(), size,
                                      offset, count, count == 1 ? "" : "s"));
    // Passing id 0 for another subId keeps those entries out of m_products.
    for (uint32_t p = 0; p < count; ++p)
        Product(subId == 0 ? id : 0, offset, uint64_t(offset) + size, entriesEnd, p, where);
}

void Examiner::Product(uint32_t moduleId, uint64_t module, uint64_t moduleEnd,
                       uint64_t entriesEnd, uint32_t index, const std::string& moduleWhere)
{
    const uint64_t entry = module + 32 + uint64_t(index) * 32;
    const std::string code(m_file.begin() + entry, m_file.begin() + entry + 16);
    const uint32_t stamp = U32(entry + 16), size = U32(entry + 24), offset = U32(entry + 28);
    const uint16_t variant = U16(entry + 20), option = U16(entry + 22);
    const std::string where = moduleWhere + Format(", product %u ", index) +
                              Quote(&m_file[entry], 16) + Format(" option %u", option);
    const uint64_t start = module + offset;
    // An entry's offset counts from the start of its module block. With that block at 256 and two
    // entries, entriesEnd is 352, so 96 is the lowest offset accepted; less would lay the product
    // over the entries.
    if (!Fits(start, size, moduleEnd) || start < entriesEnd) {
        Problem(Format("%s: block of %u bytes at +%u lies outside its module block's room",
                       where.c_str(), size, offset));
        return;
    }
    // The key keeps all 16 bytes of the code ahead of the option, which lets Run match a product
    // by comparing just the first 16 characters.
    if (moduleId != 0 && variant == 0) {
        const std::string key = code + Format("/%u", option);
        if (!m_products[moduleId].insert(key).second)
            Problem(where + ": a second entry for this product and option, never read");
    }
    Region(start, start + size, where);
    std::string kind = "raw";
    for (const Framing& f : kFramed) {
        // Blocks of another subId arrive with id 0, so their id is taken from the module block's
        // own header.
        if (f.module != (moduleId ? moduleId : U32(module + 8)))
            continue;
        kind = Format("%s 0x%X", f.tag, f.version);
        // At 48 bytes the trailer starts at +32, clear of the fields read at the front. Leaving by
        // break rather than return still gets the product listed.
        if (size < 48) {
            Problem(Format("%s: %u bytes cannot hold header and trailer", where.c_str(), size));
            break;
        }
        if (!Same(start, f.tag, 8))
            Problem(where + ": tag " + Quote(&m_file[start], 8) + ", the module's is \"" +
                    f.tag + "\"");
        if (U32(start + 8) != f.version)
            Problem(Format("%s: version 0x%X, the module's is 0x%X", where.c_str(),
                           U32(start + 8), f.version));
        if (U32(start + 12) != size)
            Problem(Format("%s: block says %u bytes, its entry %u", where.c_str(),
                           U32(start + 12), size));
        const uint64_t trailer = start + size - 16;
        // Compared with the block's own first 8 bytes, not the table's tag, so a wrong tag
        // repeated in both places is reported once.
        if (!std::equal(m_file.begin() + start, m_file.begin() + start + 8,
                        m_file.begin() + trailer) ||
            U32(trailer + 8) != 0xFFFFFFFF || !Same(trailer + 12, "/end", 4))
            Problem(where + ": trailer is not the tag, 0xFFFFFFFF and \"/end\"");
    }
    m_report.listing.push_back(Format("  product %s option %u variant %u stamp 0x%08X: %u "
                                      "bytes at +%u, %s",
                                      Quote(&m_file[entry], 16).c_str(), option, variant,
                                      stamp, size, offset, kind.c_str()));
}

// No two blocks share a byte, and no byte belongs to none.
void Examiner::Layout()
{
    std::sort(m_regions.begin(), m_regions.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    uint64_t covered = 0;
    const Span* furthest = nullptr;  // the region that reaches furthest so far
    for (const Span& r : m_regions) {
        // Measuring against the furthest end, not the previous region, catches nested ranges: for
        // 0-100, 20-40 and 60-120 the third is reported against the first.
        if (furthest && r.start < covered)
            Problem(r.name + " overlaps " + furthest->name);
        else if (r.start > covered)
            Problem(Format("bytes %llu to %llu belong to no block", (unsigned long long)covered,
                           (unsigned long long)r.start - 1));
        if (r.end > covered || !furthest) {
            covered = std::max(covered, r.end);
            furthest = &r;
        }
    }
    if (covered < m_file.size())
        Problem(Format("bytes %llu to %zu belong to no block", (unsigned long long)covered,
                       m_file.size() - 1));
}

void Examiner::Run()
{
    if (!Header())
        return;
    for (uint32_t i = 0; i < m_moduleCount; ++i)
        Module(i);
    // Needs the regions of all modules, so it must follow the loop.
    Layout();
    // Copied because it is padded here to the width stored in the file: "ABC" gains 13 blanks.
    for (std::string code : m_options.products) {
        code.resize(16, ' ');
        // The option after the code is ignored, so a block under any option satisfies the request.
        for (const auto& [module, keys] : m_products)
            if (std::none_of(keys.begin(), keys.end(),
                             [&](const std::string& k) { return k.compare(0, 16, code) == 0; }))
                Problem(Format("module 0x%X has no block for product ", module) +
                        Quote(reinterpret_cast<const uint8_t*>(code.data()), 16));
    }
}

} // namespace

Report Check(const std::vector<uint8_t>& file, const Options& options)
{
    Report report;
    Examiner(file, options, report).Run();
    return report;
}

} // namespace ippcheck
