/*
 * Turns a parsed Block into the bytes of one or more resources. CompileBlock wraps the block in a
 * Context and calls EncodeBody, which either writes raw fields in source order or looks up the
 * type in Templates() and runs its encoder. An encoder names the fields and items it accepts
 * through Fields, then appends to the output in the order the resource format fixes, whatever the
 * order in the source. An icon family goes through the same path once for each icon type. Mistakes
 * are reported through Context::fail with a source line.
 */
#include "Templates.h"

#include "Icons.h"
#include "Layouts.h"
#include "platform/quickdraw/PictFormat.h"

#include <functional>

namespace rescompile {

namespace {

using Encoder = std::function<void(Context&, Bytes&)>;

// QuickDraw style bits, combined by OR: bold and italic give 3. plain and normal are 0, so they
// add nothing and do not clear a style named earlier.
const std::map<std::string, int64_t> kStyles = {{"plain", 0},   {"normal", 0},  {"bold", 1},
                                                {"italic", 2},  {"underline", 4}, {"outline", 8},
                                                {"shadow", 16}, {"condense", 32}, {"extend", 64}};

// Statements of only bare strings, each one string.
std::vector<const Value*> BareStrings(const Fields& f)
{
    // The pointers refer to values inside the statements and last only as long as those do. The
    // result of StringValue is dropped; the call is made for its check. One statement may supply
    // several strings when commas separate them.
    std::vector<const Value*> out;
    for (const Statement* s : f.items())
        for (const Value& v : s->values) {
            StringValue(v, f.context());
            out.push_back(&v);
        }
    return out;
}

void StrList(Context& ctx, Bytes& out)
{
    Fields f(ctx, {}, {""});
    std::vector<const Value*> items = BareStrings(f);
    // The count is written as a signed 16-bit number, so 0x7FFF is its highest value. An empty
    // block gives a count of 0.
    if (items.size() > 0x7FFF)
        ctx.fail(ctx.block.line, "too many strings");
    PutBE16(out, int64_t(items.size()));
    for (const Value* v : items)
        PutPString(out, v->text, ctx, v->line);
}

void Str(Context& ctx, Bytes& out)
{
    Fields f(ctx, {}, {""});
    std::vector<const Value*> items = BareStrings(f);
    if (items.size() != 1)
        ctx.fail(ctx.block.line, "a 'STR ' resource holds exactly one string");
    PutPString(out, items[0]->text, ctx, items[0]->line);
}

// 'vers': BCD version numbers, stage, pre-release level, region code, short and long strings.
void Vers(Context& ctx, Bytes& out)
{
    Fields f(ctx, {"version", "stage", "prerelease", "region", "short", "long"}, {});
    const Statement* v = f.find("version");
    if (!v)
        ctx.fail(ctx.block.line, "'vers' needs a version such as version \"1.0.2\"");
    std::string text = f.string("version", "", 255);
    int parts[3] = {0, 0, 0};
    int count = 0;
    size_t at = 0;
    // The test is <= so that a trailing dot is caught: for "1." the second pass starts at the end
    // of the text, finds an empty part and fails. Parts left out stay 0, so "2" means 2.0.0.
    while (at <= text.size() && count < 3) {
        size_t dot = text.find('.', at);
        std::string part = text.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos || part.size() > 2)
            ctx.fail(v->line, "version must be major[.minor[.fix]] with numbers");
        parts[count++] = std::stoi(part);
        if (dot == std::string::npos)
            break;
        at = dot + 1;
        // Three parts are stored and another dot was found, so a fourth part would follow.
        if (count == 3)
            ctx.fail(v->line, "version has more than three parts");
    }
    // Minor and fix share one byte, four bits each, so "1.10" passes the two-digit test above but
    // stops here.
    if (parts[1] > 9 || parts[2] > 9)
        ctx.fail(v->line, "minor and fix revisions are single digits");
    // Each decimal digit takes four bits: version "10.2.1" gives the bytes 0x10 and 0x21.
    out.push_back(uint8_t((parts[0] / 10) << 4 | (parts[0] % 10)));
    out.push_back(uint8_t(parts[1] << 4 | parts[2]));
    out.push_back(uint8_t(f.choice("stage", 0x80, {{"development", 0x20}, {"alpha", 0x40}, {"beta", 0x60}, {"final", 0x80}, {"release", 0x80}})));
    out.push_back(uint8_t(f.integer("prerelease", 0, 0, 255)));
    PutBE16(out, f.integer("region", 0, -32768, 32767));
    // The defaults chain: without short the version text is used, and without long whatever short
    // turned out to be.
    std::string shortText = f.string("short", text, 255);
    PutPString(out, shortText, ctx, ctx.block.line);
    PutPString(out, f.string("long", shortText, 255), ctx, ctx.block.line);
}

// 'MENU': the menu record, then per item its text, icon, key, mark and style, then a 0 byte.
void Menu(Context& ctx, Bytes& out)
{
    Fields f(ctx, {"id", "title", "proc", "width", "height", "enabled"}, {"item"});
    if (!f.find("title"))
        ctx.fail(ctx.block.line, "'MENU' needs a title (\"\\x14\" for the Apple menu)");
    PutBE16(out, f.integer("id", ctx.block.id, -32768, 32767));
    PutBE16(out, f.integer("width", 0, 0, 32767));
    PutBE16(out, f.integer("height", 0, 0, 32767));
    PutBE16(out, f.integer("proc", 0, -32768, 32767));
    PutBE16(out, 0);
    size_t flagsAt = out.size();
    // The enable flags stand before the items but depend on them, so zeros hold the place until
    // the loop is done. The place is kept as an offset because out may move its storage as it
    // grows.
    PutBE32(out, 0);
    // Bit 0 is the menu itself and bit n is item n, counted from 1. An enabled menu with "Open",
    // "-" and "Quit" ends up as 1 + 2 + 8 = 0x0000000B, since the separator leaves bit 2 clear.
    uint32_t enable = f.integer("enabled", 1, 0, 1) ? 1u : 0u;
    PutPString(out, f.string("title", "", 255), ctx, ctx.block.line);
    int index = 0;
    for (const Statement* item : f.items()) {
        ++index;
        if (item->values.empty() || item->values[0].kind != Value::String)
            ctx.fail(item->line, "item starts with its text: item \"Open\" key \"O\";");
        std::string text = item->values[0].text;
        // The item list ends with a 0 byte, and an empty Pascal string also begins with 0, so an
        // item without text would read as the end of the menu.
        if (text.empty())
            ctx.fail(item->line, "an item needs text (\"-\" for a separator)");
        // submenu writes to both key and mark, so where these options compete, the last one in the
        // source wins.
        int64_t icon = 0, key = 0, mark = 0, style = 0;
        bool enabled = text != "-";
        for (size_t i = 1; i < item->values.size(); ++i) {
            const Value& v = item->values[i];
            if (v.kind != Value::Identifier)
                ctx.fail(v.line, "expected an item option (key, mark, icon, submenu, disabled or a style)");
            // Moves i onto the value it returns, so the loop's own ++i continues with the next
            // option. Call it once per option that takes a value.
            auto argument = [&]() -> const Value& {
                if (i + 1 >= item->values.size())
                    ctx.fail(v.line, "'" + v.text + "' needs a value");
                return item->values[++i];
            };
            // A one-byte string gives its byte and other values are read as a number, so key "O"
            // and key 79 are the same. The uint8_t cast keeps characters above 127 positive.
            auto character = [&](const Value& a) -> int64_t {
                if (a.kind == Value::String && a.text.size() == 1)
                    return uint8_t(a.text[0]);
                return IntegerValue(a, 0, 255, ctx);
            };
            if (v.text == "key")
                key = character(argument());
            else if (v.text == "mark")
                mark = character(argument());
            else if (v.text == "icon")
                icon = IntegerValue(argument(), 0, 255, ctx);
            else if (v.text == "submenu") {
                key = 0x1B;  // hierarchical: the mark holds the submenu's id
                mark = IntegerValue(argument(), 0, 255, ctx);
            } else if (v.text == "disabled")
                enabled = false;
            else if (kStyles.count(v.text))
                style |= kStyles.at(v.text);
            else
                ctx.fail(v.line, "unknown item option '" + v.text + "'");
        }
        if (enabled && index < 32)
            enable |= 1u << index;
        PutPString(out, text, ctx, item->line);
        out.push_back(uint8_t(icon));
        out.push_back(uint8_t(key));
        out.push_back(uint8_t(mark));
        out.push_back(uint8_t(style));
    }
    out.push_back(0);
    // Items past 31 are always enabled, as the Menu Manager treats them.
    out[flagsAt] = uint8_t(enable >> 24);
    out[flagsAt + 1] = uint8_t(enable >> 16);
    out[flagsAt + 2] = uint8_t(enable >> 8);
    out[flagsAt + 3] = uint8_t(enable);
}

// 'RidL': a 16-bit count of pane ids, then the 32-bit ids.
void RidL(Context& ctx, Bytes& out)
{
    Fields f(ctx, {}, {"", "pane"});
    std::vector<int64_t> ids;
    // Bare numbers and pane statements may be mixed, several to a statement; the ids keep their
    // source order. They are bounded as signed 32-bit values, so an id with all bits set is
    // written -1, not 0xFFFFFFFF.
    for (const Statement* s : f.items())
        for (const Value& v : s->values)
            ids.push_back(IntegerValue(v, -2147483648ll, 2147483647ll, ctx));
    if (ids.size() > 0x7FFF)
        ctx.fail(ctx.block.line, "too many pane ids");
    PutBE16(out, int64_t(ids.size()));
    for (int64_t id : ids)
        PutBE32(out, id);
}

// 'Txtr' (text traits): size, style, justification, transfer mode, colour, font number, font name.
void Txtr(Context& ctx, Bytes& out)
{
    Fields f(ctx, {"size", "style", "justification", "mode", "color", "fontNumber", "font"}, {});
    PutBE16(out, f.integer("size", 0, 0, 32767));
    PutBE16(out, f.flags("style", 0, kStyles));
    PutBE16(out, f.choice("justification", 0, {{"default", 0}, {"center", 1}, {"right", -1}, {"left", -2}}));
    PutBE16(out, f.choice("mode", 1, {{"srcCopy", 0}, {"srcOr", 1}, {"srcXor", 2}, {"srcBic", 3}, {"grayishTextOr", 49}}));
    const Statement* color = f.find("color");
    // Checked before the loop below, which indexes three values without a further test. Without a
    // color statement all three components are 0, which is black.
    if (color && color->values.size() != 3)
        ctx.fail(color->line, "color takes red, green and blue (0..65535)");
    for (int i = 0; i < 3; ++i)
        PutBE16(out, color ? IntegerValue(color->values[size_t(i)], 0, 65535, ctx) : 0);
    std::string font = f.string("font", "", 255);
    // A named font is looked up by name: font number -1 says so.
    PutBE16(out, f.integer("fontNumber", font.empty() ? 0 : -1, -32768, 32767));
    PutPString(out, font, ctx, ctx.block.line);
}

// 'tab#': version, count, then per tab an icon suite id, the title, 6 reserved bytes.
void TabList(Context& ctx, Bytes& out)
{
    Fields f(ctx, {"version"}, {"tab"});
    PutBE16(out, f.integer("version", 1, 0, 65535));
    PutBE16(out, int64_t(f.items().size()));
    for (const Statement* tab : f.items()) {
        if (tab->values.empty() || tab->values[0].kind != Value::String)
            ctx.fail(tab->line, "tab starts with its title: tab \"General\" icon 0;");
        int64_t icon = 0;
        // Options come in pairs, the word icon and its id. The ++i inside steps over the id, and
        // the test for i + 1 comes first so that a missing id fails instead of being read beyond
        // the values.
        for (size_t i = 1; i < tab->values.size(); ++i) {
            if (tab->values[i].kind != Value::Identifier || tab->values[i].text != "icon" || i + 1 >= tab->values.size())
                ctx.fail(tab->values[i].line, "expected: icon <id>");
            icon = IntegerValue(tab->values[++i], -32768, 32767, ctx);
        }
        PutBE16(out, icon);
        PutPString(out, tab->values[0].text, ctx, tab->line);
        PutBE32(out, 0);
        PutBE16(out, 0);
    }
}

// Rows of a bitmap drawn in text: '#' (or 'X', '1') set, '.' (or '0', ' ') clear.
std::vector<std::string> Rows(const Fields& f, size_t count, size_t width)
{
    // A row statement may hold several rows separated by commas. Strings without a comma have
    // already been joined by the parser, so "####" "...." counts as one row of eight.
    std::vector<std::string> rows;
    for (const Statement* s : f.items())
        for (const Value& v : s->values) {
            std::string row = StringValue(v, f.context());
            if (row.size() != width)
                f.context().fail(v.line, "row must be " + std::to_string(width) + " characters wide");
            rows.push_back(row);
        }
    if (rows.size() != count)
        f.context().fail(f.items().empty() ? f.context().block.line : f.items().back()->line,
                         "needs exactly " + std::to_string(count) + " rows");
    return rows;
}

// Packs each row into bytes with the leftmost character in the highest bit: "#.#....." with set
// "#" gives 0xA0. Characters not in set count as clear, and a last group shorter than eight is
// filled up with zero bits.
void PutRowBits(Bytes& out, const std::vector<std::string>& rows, const std::string& set, Context& ctx, int line)
{
    for (const std::string& row : rows)
        for (size_t x = 0; x < row.size(); x += 8) {
            uint8_t byte = 0;
            for (size_t b = 0; b < 8 && x + b < row.size(); ++b)
                if (set.find(row[x + b]) != std::string::npos)
                    byte |= uint8_t(0x80 >> b);
            out.push_back(byte);
        }
}

// Has to run before PutRowBits, which would take a mistyped character for a clear pixel without a
// word.
void CheckRowChars(const std::vector<std::string>& rows, const std::string& allowed, Context& ctx, int line)
{
    for (const std::string& row : rows)
        for (char c : row)
            if (allowed.find(c) == std::string::npos)
                ctx.fail(line, std::string("unexpected character '") + c + "' in a row (allowed: \"" + allowed + "\")");
}

// 'PAT ': 8 rows of 8.
void Pattern(Context& ctx, Bytes& out)
{
    Fields f(ctx, {}, {"row"});
    std::vector<std::string> rows = Rows(f, 8, 8);
    CheckRowChars(rows, "#X1. 0", ctx, ctx.block.line);
    PutRowBits(out, rows, "#X1", ctx, ctx.block.line);
}

// 'CURS': 16 rows of 16 ('#' black, '-' white, '.' transparent, 'x' inverting), then the mask
// and the hot spot (v, h).
void Cursor(Context& ctx, Bytes& out)
{
    Fields f(ctx, {"hotspot"}, {"row"});
    std::vector<std::string> rows = Rows(f, 16, 16);
    CheckRowChars(rows, "#-.x", ctx, ctx.block.line);
    // The same rows are packed twice, first as image and then as mask. '#' is set in both, 'x'
    // only in the image, '-' only in the mask and '.' in neither. A row starting "#-.x" with dots
    // after it gives image bytes 0x90 0x00 and mask bytes 0xC0 0x00.
    PutRowBits(out, rows, "#x", ctx, ctx.block.line);
    PutRowBits(out, rows, "#-", ctx, ctx.block.line);
    const Statement* hot = f.find("hotspot");
    if (hot && hot->values.size() != 2)
        ctx.fail(hot->line, "hotspot takes v and h");
    PutBE16(out, hot ? IntegerValue(hot->values[0], 0, 15, ctx) : 0);
    PutBE16(out, hot ? IntegerValue(hot->values[1], 0, 15, ctx) : 0);
}

// 'LVtp' (device type): a 32-bit model word, then eight one-byte properties, each in a 16-bit slot.
void DeviceType(Context& ctx, Bytes& out)
{
    static const char* properties[] = {"ccdSensor",   "filmUnit",    "filmFrameTables",   "highBitsOption",
                                       "silentMode",  "filmSection", "noFilmDustRemoval", "filmSizeMenu"};
    // The set only tells Fields which names to accept and is sorted by name; the array decides the
    // order of the bytes in the resource, so its entries must not be rearranged.
    std::set<std::string> names{"model"};
    names.insert(std::begin(properties), std::end(properties));
    Fields f(ctx, names, {});
    PutBE32(out, f.integer("model", 0, -2147483648ll, 2147483647ll));
    for (const char* p : properties) {
        out.push_back(uint8_t(f.integer(p, 0, 0, 255)));
        out.push_back(0);
    }
}

// 'NoPt': the 172-byte Text Utilities number-parts record.
void NumberParts(Context& ctx, Bytes& out)
{
    static const char* tokens[] = {"leftQuote", "rightQuote", "leadPlacer", "leader",   "nonLeader",
                                   "zeroLead",  "percent",    "plusSign",   "minusSign", "thousands",
                                   "reserved",  "separator",  "escape",     "decPoint", "ePlus", "eMinus"};
    static const char* arrays[] = {"pePlus", "peMinus", "peMinusPlus", "altNumTable"};
    std::set<std::string> names{"version"};
    names.insert(std::begin(tokens), std::end(tokens));
    names.insert(std::begin(arrays), std::end(arrays));
    Fields f(ctx, names, {});
    // A character sits in the first byte of its 16-bit slot (the decimal point at byte 28).
    auto wide = [&](const Value& v) {
        // A string and a number fill the slot differently: "." gives the bytes 2E 00, while the
        // number 46 gives 00 2E. To match the string, the number has to be 0x2E00.
        if (v.kind == Value::String) {
            if (v.text.empty() || v.text.size() > 2)
                ctx.fail(v.line, "a number-parts character is one or two bytes");
            out.push_back(uint8_t(v.text[0]));
            out.push_back(v.text.size() > 1 ? uint8_t(v.text[1]) : 0);
        } else {
            PutBE16(out, IntegerValue(v, -32768, 32767, ctx));
        }
    };
    PutBE16(out, f.integer("version", 1, -32768, 32767));
    // The position in tokens fixes the offset: entry n, counted from 0, lies at byte 2 + 2n, so
    // decPoint, entry 13, falls on byte 28. Absent tokens still write a zero slot to keep the
    // later ones in place.
    for (const char* t : tokens) {
        const Statement* s = f.find(t);
        if (s && s->values.size() != 1)
            ctx.fail(s->line, std::string(t) + " takes one character");
        if (s)
            wide(s->values[0]);
        else
            PutBE16(out, 0);
    }
    // The record has 31 token slots after the version and 16 are named above; the rest are zeros,
    // so the arrays start at byte 64.
    out.resize(2 + 31 * 2, 0);
    for (const char* a : arrays) {
        const Statement* s = f.find(a);
        std::vector<Value> chars;
        if (s)
            for (const Value& v : s->values) {
                // Here a string is split into single characters, one slot each: "E+" fills two
                // slots, whereas for a token above it would be one two-byte character. Copying the
                // Value keeps its line for messages.
                if (v.kind == Value::String)
                    for (char c : v.text) {
                        Value one = v;
                        one.text = std::string(1, c);
                        chars.push_back(one);
                    }
                else
                    chars.push_back(v);
            }
        // More than ten characters can only come from a statement that was found, so s is not null
        // when its line is read.
        if (chars.size() > 10)
            ctx.fail(s->line, std::string(a) + " holds at most 10 characters");
        PutBE16(out, int64_t(chars.size()));  // the characters used
        size_t start = out.size();
        for (const Value& v : chars)
            wide(v);
        // Each array takes 22 bytes whatever it holds: the count and ten slots, with unused ones
        // zero. Four of them end at byte 64 + 88 = 152, and the last resize fills up to 172.
        out.resize(start + 20, 0);
    }
    out.resize(172, 0);
}

void IconFromPng(Context& ctx, Bytes& out)
{
    Fields f(ctx, {}, {"png"});
    std::vector<Image> sources;
    for (const Statement* s : f.items()) {
        if (s->values.size() != 1)
            ctx.fail(s->line, "png takes one file name");
        sources.push_back(LoadPng(ctx.resolve(StringValue(s->values[0], ctx)), ctx, s->line));
    }
    if (sources.empty())
        ctx.fail(ctx.block.line, TypeName(ctx.block.type) + " needs at least one png \"file.png\"");
    // Replaces out instead of appending; EncodeBody passes it in empty. The block's type is handed
    // on, so this one encoder serves all the icon types in Templates().
    out = EncodeIcon(ctx.block.type, sources, ctx, ctx.block.line);
}

// 'PICT' from a PNG: the picture of its pixels over white, at the resolution given (72 dpi).
void PictureFromPng(Context& ctx, Bytes& out)
{
    Fields f(ctx, {"png", "dpi"}, {});
    const Statement* png = f.find("png");
    if (!png || png->values.size() != 1)
        ctx.fail(ctx.block.line, "'PICT' needs one png \"file.png\" (or raw fields)");
    Image image = LoadPng(ctx.resolve(StringValue(png->values[0], ctx)), ctx, png->line, false);
    int32_t dpi = int32_t(f.integer("dpi", 72, 1, 32767));
    // The fourth argument is the length of a pixel row in bytes, four per pixel; width is
    // converted first so that the product is formed in size_t. An empty result is taken to mean
    // that the picture did not fit.
    out = pict::EncodeRGBA(image.rgba.data(), image.width, image.height, size_t(image.width) * 4, dpi);
    if (out.empty())
        ctx.fail(png->line, "the picture is too large for a 'PICT'");
}

// The table is built on the first call and then shared. An entry here is enough to make a type
// known to EncodeBody and TemplateTypes.
const std::map<uint32_t, Encoder>& Templates()
{
    static const std::map<uint32_t, Encoder> templates = {
        {Code("STR#"), StrList},     {Code("STR "), Str},        {Code("vers"), Vers},
        {Code("MENU"), Menu},        {Code("RidL"), RidL},       {Code("Txtr"), Txtr},
        {Code("tab#"), TabList},     {Code("PAT "), Pattern},    {Code("CURS"), Cursor},
        {Code("LVtp"), DeviceType},  {Code("NoPt"), NumberParts},
        {Code("ICN#"), IconFromPng}, {Code("ics#"), IconFromPng}, {Code("icl4"), IconFromPng},
        {Code("icl8"), IconFromPng}, {Code("ics4"), IconFromPng}, {Code("ics8"), IconFromPng},
        {Code("ICON"), IconFromPng}, {Code("icns"), IconFromPng}, {Code("cicn"), IconFromPng},
        {Code("PICT"), PictureFromPng},
        {Code("PPob"), EncodeObjectStream}, {Code("WIND"), EncodeWindowRecord},
    };
    return templates;
}

Bytes EncodeBody(Context& ctx)
{
    const Block& b = ctx.block;
    bool anyRaw = false, anyTemplate = false;
    // The conditional picks which of the two flags to set, so after the loop both are true only if
    // the body mixes the two kinds of statement.
    for (const Statement& s : b.body)
        (IsRawKeyword(s.keyword) ? anyRaw : anyTemplate) = true;
    Bytes out;
    if (anyRaw && anyTemplate) {
        for (const Statement& s : b.body)
            if (!IsRawKeyword(s.keyword))
                ctx.fail(s.line, "raw fields (int16, hex, ...) and template fields cannot be mixed in one resource");
    }
    // Raw fields win even for a type that has a template. An empty body of an unknown type gives
    // an empty resource, while an empty body of a known type goes on to its encoder, which decides
    // whether that is allowed.
    if (!anyTemplate && (anyRaw || !Templates().count(b.type))) {
        for (const Statement& s : b.body)
            WriteRaw(s, out, ctx);
        return out;
    }
    auto it = Templates().find(b.type);
    if (it == Templates().end()) {
        // The body has at least one statement here, since an empty one of an unknown type has
        // already returned above; body[0] therefore exists.
        ctx.fail(b.body[0].line, "no template for " + TypeName(b.type) + ": use raw fields (int16, pstring, hex, ...)");
    }
    it->second(ctx, out);
    return out;
}

} // namespace

// The types come in ascending numeric order, as the map keeps them.
std::vector<uint32_t> TemplateTypes()
{
    std::vector<uint32_t> types;
    for (auto& [type, encoder] : Templates())
        types.push_back(type);
    return types;
}

std::vector<CompiledResource> CompileBlock(const Block& block, std::vector<std::string>& dependencies)
{
    std::vector<CompiledResource> out;
    // Id, name, attributes and source position come from the original block, so the members of an
    // icon family differ only in type and data.
    auto make = [&](uint32_t type, Bytes data) {
        CompiledResource r;
        r.type = type;
        r.id = block.id;
        r.hasName = block.hasName;
        r.name = block.name;
        r.attributes = block.attributes;
        r.data = std::move(data);
        r.file = block.file;
        r.line = block.line;
        out.push_back(std::move(r));
    };
    if (block.kind == Block::Resource) {
        Context ctx{block, dependencies};
        make(block.type, EncodeBody(ctx));
        return out;
    }
    // An icon family: every classic type and the 'icns' container from the same PNGs.
    Block icon = block;
    // EncodeBody goes by type and body, so changing the type of the copy is enough to select each
    // encoding. The results keep this order, share one id, and a failure in one type ends the
    // whole family.
    for (const char* type : {"ICN#", "icl4", "icl8", "ics#", "ics4", "ics8", "icns"}) {
        icon.type = (uint32_t(uint8_t(type[0])) << 24) | (uint32_t(uint8_t(type[1])) << 16) |
                    (uint32_t(uint8_t(type[2])) << 8) | uint8_t(type[3]);
        Context ctx{icon, dependencies};
        make(icon.type, EncodeBody(ctx));
    }
    return out;
}

} // namespace rescompile
