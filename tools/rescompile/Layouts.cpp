/*
 * Encodes two layout resources from parsed statements: a 'PPob' object stream and a 'WIND' record.
 * For the stream, the top level is checked first, then WriteList sends each item to WriteComment
 * or WriteObject, and WriteObject calls WriteList again for nested objects. Within a record the
 * fields are written in a fixed order whatever their order in the source, with defaults for those
 * left out; the records and raw fields of an object keep their source order. The pane record's
 * size is carried to a later view record through PaneRecord. Numbers are big-endian, and invalid
 * input throws through Context::fail.
 */
#include "Layouts.h"

namespace rescompile {

namespace {

// Written as the first 16 bits of the stream.
constexpr int64_t kPPobVersion = 2;

// The class library's window attributes and layers (LWindow.h).
const std::map<std::string, int64_t> kWindowAttributes = {
    {"modal", 0x80000000ll},       {"floating", 0x40000000},      {"regular", 0x20000000},
    {"delaySelect", 0x10000000},   {"hideOnSuspend", 0x08000000}, {"targetable", 0x04000000},
    {"enabled", 0x02000000},       {"getSelectClick", 0x01000000}, {"closeBox", 0x00800000},
    {"titleBar", 0x00400000},      {"resizable", 0x00200000},     {"sizeBox", 0x00100000},
    {"zoomable", 0x00080000},      {"eraseOnUpdate", 0x00040000}, {"collapsible", 0x00020000},
    {"liveResize", 0x00010000},
};
// Layers are plain numbers of which one is chosen, while the same three names among the attributes
// are bits that can be combined.
const std::map<std::string, int64_t> kLayers = {{"modal", 0}, {"floating", 1}, {"regular", 2}};

// One byte, unlike the 16-bit flags of a 'WIND' record.
void PutBool(Bytes& out, bool v)
{
    out.push_back(v ? 1 : 0);
}

// Two numbers of one field (width, height or h, v).
std::pair<int64_t, int64_t> Pair(const Fields& f, const std::string& name, std::pair<int64_t, int64_t> fallback,
                                 int64_t min, int64_t max)
{
    // An absent field returns the fallback as it is, without a range check, so callers must pass
    // one that fits. When the field is given it needs exactly two values, and both are held to the
    // same range.
    const Statement* s = f.find(name);
    if (!s)
        return fallback;
    if (s->values.size() != 2)
        f.context().fail(s->line, "field '" + name + "' takes two numbers");
    return {IntegerValue(s->values[0], min, max, f.context()), IntegerValue(s->values[1], min, max, f.context())};
}

// What an object remembers of its pane record: whether one was seen, which refuses a second, and
// the frame size that a view uses as its default image size.
struct PaneRecord {
    bool present = false;
    int64_t width = 0;
    int64_t height = 0;
};

// SPaneInfo: id, width, height, visible, enabled, bindings left/top/right/bottom, left, top,
// user constant, super view (-1 the default view, 0 none).
void WritePane(const Statement& s, Context& ctx, Bytes& out, PaneRecord& pane)
{
    Fields f(ctx, s.body, "pane record",
             {"id", "size", "location", "visible", "enabled", "bindings", "userCon", "superView"}, {});
    // Size is the only field without a default. Because of this check, the {0, 0} fallback passed
    // to Pair below is never used.
    if (!f.find("size"))
        ctx.fail(s.line, "a pane record needs its size: size width, height;");
    const auto [width, height] = Pair(f, "size", {0, 0}, 0, 32767);
    const auto [left, top] = Pair(f, "location", {0, 0}, -2147483648ll, 2147483647ll);
    // The names are ORed into a mask, which is then spread over four bytes. Left and right give 1
    // | 4 = 5, written as 1, 0, 1, 0.
    const int64_t bindings =
        f.flags("bindings", 0, {{"none", 0}, {"left", 1}, {"top", 2}, {"right", 4}, {"bottom", 8}, {"all", 15}});
    PutBE32(out, f.integer("id", 0, -2147483648ll, 2147483647ll));
    PutBE16(out, width);
    PutBE16(out, height);
    PutBool(out, f.integer("visible", 1, 0, 1));
    PutBool(out, f.integer("enabled", 1, 0, 1));
    // The bit order is the byte order of the record: left, top, right, bottom.
    for (int bit : {1, 2, 4, 8})
        PutBool(out, (bindings & bit) != 0);
    PutBE32(out, left);
    PutBE32(out, top);
    PutBE32(out, f.integer("userCon", 0, -2147483648ll, 2147483647ll));
    PutBE32(out, f.choice("superView", -1, {{"default", -1}, {"none", 0}}));
    // Filled in last, for a view record further down in the same object.
    pane = PaneRecord{true, width, height};
}

// SViewInfo: image width and height, scroll position, scroll unit, reconcile overhang. The
// image is the pane's frame unless given.
void WriteView(const Statement& s, Context& ctx, Bytes& out, const PaneRecord& pane)
{
    Fields f(ctx, s.body, "view record", {"image", "scroll", "scrollUnit", "reconcileOverhang"}, {});
    // The default is the frame size of a pane record already read. When the view comes before the
    // pane, or there is none, that size is still zero, so the order of the records in the source
    // matters.
    const auto [imageWidth, imageHeight] = Pair(f, "image", {pane.width, pane.height}, 0, 2147483647ll);
    const auto [scrollH, scrollV] = Pair(f, "scroll", {0, 0}, -2147483648ll, 2147483647ll);
    // A scroll unit starts at 1; zero and negative values are refused.
    const auto [unitH, unitV] = Pair(f, "scrollUnit", {1, 1}, 1, 2147483647ll);
    PutBE32(out, imageWidth);
    PutBE32(out, imageHeight);
    PutBE32(out, scrollH);
    PutBE32(out, scrollV);
    PutBE32(out, unitH);
    PutBE32(out, unitV);
    PutBE16(out, f.integer("reconcileOverhang", 0, -32768, 32767));
}

// SWindowInfo: 'WIND' id, layer, attributes, minimum and maximum size, standard size, user
// constant.
void WriteWindow(const Statement& s, Context& ctx, Bytes& out)
{
    Fields f(ctx, s.body, "window record",
             {"WIND", "layer", "attributes", "minimum", "maximum", "standard", "userCon"}, {});
    // The sizes are written as 16-bit numbers, hence the limit of 32767, which also serves as the
    // default for the maximum and standard sizes.
    const auto [minW, minH] = Pair(f, "minimum", {0, 0}, 0, 32767);
    const auto [maxW, maxH] = Pair(f, "maximum", {32767, 32767}, 0, 32767);
    const auto [stdW, stdH] = Pair(f, "standard", {32767, 32767}, 0, 32767);
    // Width and height are compared separately, and equal values pass, which gives a window of
    // fixed size. Leaving out the minimum makes it 0 x 0.
    if (minW > maxW || minH > maxH)
        ctx.fail(s.line, "the minimum size is larger than the maximum");
    // Without the field, the window record refers to the 'WIND' with the same id as the resource
    // being compiled.
    PutBE16(out, f.integer("WIND", ctx.block.id, -32768, 32767));
    // Layer 2 is "regular" in kLayers.
    PutBE16(out, f.choice("layer", 2, kLayers));
    PutBE32(out, f.flags("attributes", 0, kWindowAttributes));
    PutBE16(out, minW);
    PutBE16(out, minH);
    PutBE16(out, maxW);
    PutBE16(out, maxH);
    PutBE16(out, stdW);
    PutBE16(out, stdH);
    PutBE32(out, f.integer("userCon", 0, -2147483648ll, 2147483647ll));
}

// An attachment's data: message (32-bit), execute host, host owns it (a byte each).
void WriteAttachment(const Statement& s, Context& ctx, Bytes& out)
{
    Fields f(ctx, s.body, "attachment record", {"message", "executeHost", "ownedByHost"}, {});
    // The default of -2 is the value named "any"; "nothing" is 0.
    PutBE32(out, f.choice("message", -2, {{"any", -2}, {"nothing", 0}}));
    PutBool(out, f.integer("executeHost", 1, 0, 1));
    PutBool(out, f.integer("ownedByHost", 1, 0, 1));
}

// Writes the tag, a 32-bit length and the text, with no terminator or padding. The length counts
// only the text: "Hi" takes 4 + 4 + 2 = 10 bytes.
void WriteComment(const Statement& s, Context& ctx, Bytes& out)
{
    if (s.hasBody || s.values.size() != 1)
        ctx.fail(s.line, "comment takes one string: comment \"...\";");
    const std::string text = StringValue(s.values[0], ctx);
    PutBE32(out, Code("comm"));
    PutBE32(out, int64_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Declared ahead because WriteList and WriteObject call each other.
void WriteObject(const Statement& s, Context& ctx, Bytes& out);

// The objects and comments of a list, in order.
void WriteList(const std::vector<const Statement*>& items, Context& ctx, Bytes& out)
{
    // Both functions have the same signature, so the condition picks the one to call. Whatever is
    // not a comment is taken for an object; callers let only these two keywords into the list.
    for (const Statement* item : items)
        (item->keyword == "comment" ? WriteComment : WriteObject)(*item, ctx, out);
}

// object 'clid' [user 'base'] [dopl 'alias'] { records, raw fields, sub-objects }
void WriteObject(const Statement& s, Context& ctx, Bytes& out)
{
    if (s.values.empty() || s.values[0].kind != Value::CharLiteral)
        ctx.fail(s.line, "an object starts with its class id: object 'pane' { ... }");
    if (!s.hasBody)
        ctx.fail(s.line, "an object needs a { } body with its data");
    const uint32_t classID = OSTypeValue(s.values[0], ctx);
    // -1 means not given. A code is an unsigned 32-bit value held in 64 bits, so it can never be
    // negative and the tests for >= 0 below are exact.
    int64_t user = -1, alias = -1;
    for (size_t i = 1; i < s.values.size(); ++i) {
        const Value& v = s.values[i];
        // The last condition refuses a trailing user or dopl with no code after it, which also
        // keeps the read of the next value in range.
        if (v.kind != Value::Identifier || (v.text != "user" && v.text != "dopl") || i + 1 >= s.values.size())
            ctx.fail(v.line, "after the class id come only user 'base' and dopl 'alias'");
        int64_t& slot = v.text == "user" ? user : alias;
        if (slot >= 0)
            ctx.fail(v.line, "'" + v.text + "' given twice");
        // The increment consumes the code, so the loop goes on at the next word. In 'pane' user
        // 'base' dopl 'alias', i = 1 reads value 2 and i = 3 reads value 4.
        slot = OSTypeValue(s.values[++i], ctx);
    }

    // Collected apart from out because the length comes before the data, and the user and dopl
    // tags come before both.
    Bytes data;
    // The class id belongs to the data and is counted in its length.
    PutBE32(data, classID);
    std::vector<const Statement*> subs;
    PaneRecord pane;
    bool view = false, window = false, attachment = false;
    for (const Statement& field : s.body) {
        const std::string& k = field.keyword;
        // Guards a record that may appear once in an object: refuses a repeat or a record without
        // braces, then marks it as seen. For a pane the mark is pane.present itself.
        auto once = [&](bool& seen) {
            if (seen)
                ctx.fail(field.line, "the " + k + " record is given twice");
            if (!field.hasBody)
                ctx.fail(field.line, "the " + k + " record takes its fields in { }");
            seen = true;
        };
        if (k == "object" || k == "comment") {
            // Set aside, since sub-objects follow the whole of this object's data wherever they
            // stand among its fields.
            subs.push_back(&field);
        } else if (k == "pane") {
            once(pane.present);
            WritePane(field, ctx, data, pane);
        } else if (k == "view") {
            once(view);
            WriteView(field, ctx, data, pane);
        } else if (k == "window") {
            once(window);
            WriteWindow(field, ctx, data);
        } else if (k == "attachment") {
            once(attachment);
            WriteAttachment(field, ctx, data);
        } else if (IsRawKeyword(k)) {
            // Raw fields go into the data at the point where they stand, so moving one across a
            // record changes the layout.
            WriteRaw(field, data, ctx);
        } else {
            ctx.fail(field.line, "unknown statement '" + k +
                                     "' in an object (pane, view, window, attachment, raw fields such as int16, "
                                     "object, comment)");
        }
    }
    // Keeps the length positive when it is read as a signed 32-bit number.
    if (data.size() > 0x7FFFFFFF)
        ctx.fail(s.line, "object data too large");
    // Both tags are optional, and user is written before dopl whichever came first in the source.
    if (user >= 0) {
        PutBE32(out, Code("user"));
        PutBE32(out, user);
    }
    if (alias >= 0) {
        PutBE32(out, Code("dopl"));
        PutBE32(out, alias);
    }
    PutBE32(out, Code("objd"));
    PutBE32(out, int64_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // The list is bracketed by two tags and left out entirely when empty. Each nested object goes
    // through this same function, so the brackets nest to match the source.
    if (!subs.empty()) {
        PutBE32(out, Code("begs"));
        WriteList(subs, ctx, out);
        PutBE32(out, Code("ends"));
    }
}

} // namespace

// 'PPob': the version, the objects (each with its sub-list) and the end tag.
void EncodeObjectStream(Context& ctx, Bytes& out)
{
    // The top level is checked in full before the first byte is written; errors inside an object
    // show up only while it is being encoded.
    std::vector<const Statement*> items;
    for (const Statement& s : ctx.block.body) {
        if (s.keyword != "object" && s.keyword != "comment")
            ctx.fail(s.line, "a 'PPob' holds objects and comments: object 'wind' { ... }");
        items.push_back(&s);
    }
    bool anyObject = false;
    for (const Statement* s : items)
        anyObject = anyObject || s->keyword == "object";
    // Comments alone do not make a valid stream.
    if (!anyObject)
        ctx.fail(ctx.block.line, "a 'PPob' needs at least one object");
    PutBE16(out, kPPobVersion);
    WriteList(items, ctx, out);
    // Closes the whole stream, whereas 'ends' closes one sub-list.
    PutBE32(out, Code("end."));
}

// 'WIND': bounds, procID, visible, goAway (16-bit each), refCon, title, position (16-bit,
// after an even boundary).
void EncodeWindowRecord(Context& ctx, Bytes& out)
{
    Fields f(ctx, {"bounds", "proc", "visible", "goAway", "refCon", "title", "position"}, {});
    const Statement* bounds = f.find("bounds");
    // The error points at the bounds statement if there is one, otherwise at the block itself.
    if (!bounds || bounds->values.size() != 4)
        ctx.fail(bounds ? bounds->line : ctx.block.line, "'WIND' needs bounds top, left, bottom, right;");
    int64_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = IntegerValue(bounds->values[size_t(i)], -32768, 32767, ctx);
    // Equal edges pass, so an empty rectangle is accepted; only a bottom above the top or a right
    // edge before the left is refused.
    if (b[2] < b[0] || b[3] < b[1])
        ctx.fail(bounds->line, "bounds must not be upside down (top, left, bottom, right)");
    for (int64_t v : b)
        PutBE16(out, v);
    PutBE16(out, f.choice("proc", 0, {{"documentProc", 0}, {"dBoxProc", 1}, {"plainDBox", 2}, {"altDBoxProc", 3},
                                      {"noGrowDocProc", 4}, {"movableDBoxProc", 5}, {"zoomDocProc", 8},
                                      {"zoomNoGrow", 12}, {"floatProc", 1985}, {"floatGrowProc", 1987},
                                      {"floatZoomProc", 1989}, {"floatZoomGrowProc", 1991}}));
    PutBE16(out, f.integer("visible", 0, 0, 1));
    PutBE16(out, f.integer("goAway", 0, 0, 1));
    PutBE32(out, f.integer("refCon", 0, -2147483648ll, 2147483647ll));
    // The limit is 255 because a Pascal string keeps its length in one byte.
    PutPString(out, f.string("title", "", 255), ctx, ctx.block.line);
    // Evenness is measured on the whole of out. If it was empty on entry, 18 bytes come before the
    // title; a title of four characters then ends at 23, and one zero byte brings it to 24.
    if (out.size() & 1)
        out.push_back(0);
    // Written even when it is 0, so the record always ends with this field.
    PutBE16(out, f.choice("position", 0, {{"noAutoCenter", 0}, {"centerMainScreen", 0x280A},
                                          {"alertPositionMainScreen", 0x300A}, {"staggerMainScreen", 0x380A},
                                          {"centerParentWindow", 0xA80A}, {"alertPositionParentWindow", 0xB00A},
                                          {"staggerParentWindow", 0xB80A}, {"centerParentWindowScreen", 0x680A},
                                          {"alertPositionParentWindowScreen", 0x700A},
                                          {"staggerParentWindowScreen", 0x780A}}));
}

} // namespace rescompile
