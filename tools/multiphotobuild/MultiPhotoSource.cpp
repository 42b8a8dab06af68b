/*
 * Translates a commented "Key = value" source into parameter text in one pass over its lines, then
 * checks what can be judged only once all of them are read. The key table from
 * caps::MultiPhotoKeys decides which names are allowed and what kind of number each takes, and a
 * key's position in it also indexes the flags for keys already given. The first problem ends the
 * translation with a message in error, and output is set only on success.
 */
#include "tools/multiphotobuild/MultiPhotoSource.h"

#include "framework/detection/MultiPhotoParameterFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

namespace multiphotobuild {

namespace {

// Carriage returns count as blanks, so lines ending in CR LF read like the others.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The whole text a number of the kind: no sign of anything else after it.
bool IsNumber(const std::string& text, caps::McKeyKind kind)
{
    // On empty text the parsers would stop at the closing NUL at once, and the end test would
    // pass.
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    if (kind == caps::McKeyKind::integer) {
        // Parsed wider than 32 bits so that 3000000000 fails on the range; a number too big even
        // for long long sets errno.
        const long long value = std::strtoll(text.c_str(), &end, 10);
        return *end == 0 && errno == 0 && value >= std::numeric_limits<int32_t>::min() &&
               value <= std::numeric_limits<int32_t>::max();
    }
    std::strtod(text.c_str(), &end);
    return *end == 0 && errno == 0;
}

// The index is meaningful only when a key is returned; otherwise it is the table's size.
const caps::McKey* FindKey(const std::string& name, size_t& index)
{
    const auto keys = caps::MultiPhotoKeys();
    for (index = 0; index < keys.size(); ++index)
        if (name == keys[index].name)
            return &keys[index];
    return nullptr;
}

} // namespace

bool TranslateSource(const std::string& source, std::string& output, std::string& error)
{
    std::istringstream in(source);
    std::ostringstream out;
    std::vector<bool> given(caps::kMcKeyCount, false);
    double basis = 0, minAngle = 0, maxAngle = 0;
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        const std::string trimmed = Trim(line);
        // Blank and comment lines are carried over, so each source line gives one output line.
        if (trimmed.empty() || trimmed[0] == '#') {
            out << trimmed << "\n";
            continue;
        }
        // A comment after a value is dropped: "MinAngle = 45 # low" is written as "MinAngle = 45".
        const std::string content = Trim(trimmed.substr(0, trimmed.find('#')));
        // The split is at the first equals sign, so "MinAngle = 1 = 2" has the value "1 = 2",
        // which is refused as a number.
        const size_t equals = content.find('=');
        if (equals == std::string::npos)
            return fail("\"" + content + "\" is not \"Key = value\"");
        const std::string name = Trim(content.substr(0, equals)), value = Trim(content.substr(equals + 1));
        size_t index = 0;
        const caps::McKey* key = FindKey(name, index);
        if (!key)
            return fail("\"" + name + "\" is not a key of the multi-photo parameter file");
        if (given[index])
            return fail("\"" + name + "\" is given twice");
        if (!IsNumber(value, key->kind))
            return fail("\"" + value + "\" is not " +
                        (key->kind == caps::McKeyKind::integer ? "a whole number" : "a number"));
        given[index] = true;
        if (name == "BasisResolution")
            basis = std::strtod(value.c_str(), nullptr);
        else if (name == "MinAngle")
            minAngle = std::strtod(value.c_str(), nullptr);
        else if (name == "MaxAngle")
            maxAngle = std::strtod(value.c_str(), nullptr);
        out << name << " = " << value << "\n";
    }
    // Runs before the range checks, so the starting zeros of basis and the angles are never judged
    // as given values.
    for (size_t i = 0; i < given.size(); ++i)
        if (!given[i]) {
            error = std::string("\"") + caps::MultiPhotoKeys()[i].name + "\" is missing";
            return false;
        }
    if (basis < 1) {
        error = "BasisResolution must be at least 1";
        return false;
    }
    // Both bounds are strict: 45 and 135 pass, 90 and 135 do not.
    if (!(minAngle < 90 && maxAngle > 90)) {
        error = "a right angle must lie between MinAngle and MaxAngle";
        return false;
    }
    output = out.str();
    return true;
}

} // namespace multiphotobuild
