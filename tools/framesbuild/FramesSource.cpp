/*
 * Turns the readable parameter source into the text the driver reads, one line at a time.
 * Translator::Run feeds each line to Line, which copies plain keys, keeps the preview size and
 * margin for later, or hands the line to BlockLine or TemplateLine while a block or template is
 * open. A template's windows are collected until its End, then pass through HolderMask and
 * EncodeRuns and come out as hex bytes. The first failure stops the run, and its message carries
 * the line number.
 */
#include "tools/framesbuild/FramesSource.h"

#include "framework/detection/CapsParameterKeys.h"
#include "tools/framesbuild/HolderTemplate.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace framesbuild {

namespace {

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The line without a comment that follows its value.
std::string WithoutComment(const std::string& line)
{
    // Starts at 1 because a # counts only after a blank: "5710 # why" becomes "5710", while "a#b"
    // stays whole.
    for (size_t i = 1; i < line.size(); ++i)
        if (line[i] == '#' && (line[i - 1] == ' ' || line[i - 1] == '\t'))
            return Trim(line.substr(0, i));
    return line;
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// "key = value" split at the file's separators.
bool SplitKeyValue(const std::string& line, std::string& key, std::string& value)
{
    // Blanks and = count alike, so "Scanner = 5710" and "Scanner 5710" both give Scanner and 5710.
    const char* separators = " =\t";
    const size_t keyEnd = line.find_first_of(separators);
    if (keyEnd == std::string::npos)
        return false;
    key = line.substr(0, keyEnd);
    const size_t valueStart = line.find_first_not_of(separators, keyEnd);
    if (valueStart == std::string::npos)
        return false;
    // With no separator after the value, the length computed from npos is far too large and substr
    // stops at the line's end.
    value = line.substr(valueStart, line.find_first_of(separators, valueStart) - valueStart);
    return true;
}

bool IsValueKey(const std::string& key)
{
    for (const caps::ValueKey& k : caps::CapsValueKeys())
        if (key == k.name)
            return true;
    return false;
}

bool IsMapKey(const std::string& key)
{
    for (const caps::MapKey& k : caps::CapsMapKeys())
        if (key == k.name)
            return true;
    return false;
}

bool IsEntryKey(const caps::BlockKeys& block, const std::string& key)
{
    for (const caps::BlockKey& k : block.keys)
        if (key == k.name)
            return true;
    return false;
}

// Reads exactly `count` decimal numbers after the first `first` words; a missing or surplus word
// fails. On failure `out` may be partly filled.
bool ParseInts(const std::vector<std::string>& words, size_t first, size_t count, std::vector<int>& out)
{
    if (words.size() != first + count)
        return false;
    out.clear();
    for (size_t i = first; i < words.size(); ++i) {
        char* end = nullptr;
        long v = std::strtol(words[i].c_str(), &end, 10);
        // strtol saturates on overflow, so this range also refuses numbers too long for a long,
        // and it keeps later sums with the margin well inside int.
        if (*end || v < -100000 || v > 100000)
            return false;
        out.push_back(int(v));
    }
    return true;
}

// Serves one source only: output, error and mode are never reset. At most one mode is open at a
// time, since a template can start only outside a block and no block count is read inside a
// template.
class Translator {
public:
    bool Run(const std::string& source, std::string& output, std::string& error)
    {
        std::istringstream in(source);
        for (std::string raw; std::getline(in, raw);) {
            ++m_line;
            if (!Line(raw))
                break;
        }
        // The end checks run only when no line failed, so the first error is the one reported;
        // here the line number is that of the last line read.
        if (m_error.empty() && m_inTemplate)
            Fail("the template of \"" + m_templateKey + "\" has no End");
        if (m_error.empty() && m_blockLines > 0)
            Fail("the block of \"" + std::string(m_block->countName) + "\" lacks " + std::to_string(m_blockLines) + " lines");
        // Looks at the output, not the source: a leading blank line is copied as an empty line and
        // so fails too.
        if (m_error.empty() && (m_output.empty() || m_output[0] != '#'))
            Fail("the file must start with a comment line");
        if (!m_error.empty()) {
            error = m_error;
            return false;
        }
        output = m_output;
        return true;
    }

private:
    // Returns false so that a caller can report and stop in one statement.
    bool Fail(const std::string& message)
    {
        m_error = "line " + std::to_string(m_line) + ": " + message;
        return false;
    }

    bool Line(const std::string& raw)
    {
        const std::string trimmed = Trim(raw);
        if (trimmed.empty() || trimmed[0] == '#') {
            // Inside a block every line counts, so comments stay in the source.
            if (m_blockLines == 0 && !m_inTemplate)
                m_output += Trim(raw) + "\n";
            return true;
        }
        const std::string line = WithoutComment(trimmed);
        const std::vector<std::string> words = Words(line);
        if (m_inTemplate)
            return TemplateLine(words);
        if (m_blockLines > 0)
            return BlockLine(line);
        if (words[0] == "Preview") {
            std::vector<int> size;
            // Each side must hold at least one block, so a template's mask is never empty, and a
            // width of 0 can mean that no Preview has been read.
            if (!ParseInts(words, 1, 2, size) || size[0] < kBlock || size[1] < kBlock)
                return Fail("Preview takes a width and a height in pixels");
            m_width = size[0], m_height = size[1];
            return true;
        }
        if (words[0] == "TemplateMargin") {
            std::vector<int> margin;
            if (!ParseInts(words, 1, 1, margin) || margin[0] < 0)
                return Fail("TemplateMargin takes a number of pixels");
            // Applies to the templates that follow, until another TemplateMargin replaces it.
            m_margin = margin[0];
            return true;
        }
        if (words[0] == "Template") {
            if (words.size() != 2 || !IsMapKey(words[1]))
                return Fail("Template takes one of the four template keys");
            if (m_width == 0)
                return Fail("Preview must come before the first template");
            m_inTemplate = true;
            m_templateKey = words[1];
            m_windows.clear();
            return true;
        }
        std::string key, value;
        if (!SplitKeyValue(line, key, value))
            return Fail("\"" + line + "\" is not a key and a value");
        // Block counts are looked up before plain keys because they also set how many lines must
        // follow: a count of 2 with 3 lines an entry expects 6, and a count of 0 opens no block.
        if (const caps::BlockKeys* block = caps::FindCapsBlock(key.c_str())) {
            const long count = std::strtol(value.c_str(), nullptr, 10);
            if (count < 0 || count > block->capacity)
                return Fail(key + " must lie between 0 and " + std::to_string(block->capacity));
            m_block = block;
            m_blockLines = int(count) * block->linesPerEntry;
        } else if (!IsValueKey(key)) {
            return Fail("\"" + key + "\" is not a key of the file");
        }
        m_output += key + " = " + value + "\n";
        return true;
    }

    bool BlockLine(const std::string& line)
    {
        std::string key, value;
        if (!SplitKeyValue(line, key, value) || !IsEntryKey(*m_block, key))
            return Fail("\"" + line + "\" is not a line of the block of \"" + m_block->countName + "\"");
        m_output += key + " = " + value + "\n";
        // Only accepted lines count down; at zero, Line goes back to reading ordinary keys.
        --m_blockLines;
        return true;
    }

    bool TemplateLine(const std::vector<std::string>& words)
    {
        if (words[0] == "Open") {
            std::vector<int> v;
            // Windows must have some width and height, but may reach past the preview: HolderMask
            // tests its own blocks against them and never indexes by window coordinates.
            if (!ParseInts(words, 1, 4, v) || v[0] >= v[2] || v[1] >= v[3])
                return Fail("Open takes left, top, right and bottom of a window");
            m_windows.push_back({v[0], v[1], v[2], v[3]});
            return true;
        }
        if (words[0] != "End" || words.size() != 1)
            return Fail("a template holds Open lines and ends with End");
        m_inTemplate = false;
        std::vector<uint8_t> runs;
        std::string problem;
        if (!EncodeRuns(HolderMask(m_width, m_height, m_margin, m_windows), runs, problem))
            return Fail(m_templateKey + ": " + problem);
        // The key's value is the number of run bytes, and the bytes follow on one line: runs of 10
        // and 255 give "= 2" and then "0a ff".
        m_output += m_templateKey + " = " + std::to_string(runs.size()) + "\n";
        for (size_t i = 0; i < runs.size(); ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", runs[i]);
            m_output += hex;
            m_output += i + 1 < runs.size() ? " " : "\n";
        }
        return true;
    }

    std::string m_output;
    std::string m_error;
    int m_line = 0;
    int m_width = 0, m_height = 0, m_margin = 0;
    bool m_inTemplate = false;
    std::string m_templateKey;
    std::vector<Window> m_windows;
    // Not owned; read only while m_blockLines is above 0.
    const caps::BlockKeys* m_block = nullptr;
    int m_blockLines = 0;
};

} // namespace

bool TranslateSource(const std::string& source, std::string& output, std::string& error)
{
    return Translator().Run(source, output, error);
}

} // namespace framesbuild
