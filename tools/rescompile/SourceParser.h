// Reads resource sources: blocks of statements, each statement a keyword and its values.
//
//   resource 'STR#' (16300, "Main texts", purgeable) { "Korvex"; "Velmora 5710K"; }
//   iconfamily (18000) { png "settings.png"; }
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rescompile {

// An error in a source, reported as file:line.
struct CompileError : std::runtime_error {
    CompileError(std::string file, int line, const std::string& message)
        : std::runtime_error(message), file(std::move(file)), line(line) {}
    std::string file;
    int line;
};

struct Value {
    enum Kind { Number, String, CharLiteral, Identifier } kind = Number;
    int64_t number = 0;
    std::string text;  // string bytes, literal bytes or identifier
    int line = 0;
};

struct Statement {
    std::string keyword;  // empty for a bare list of values
    int64_t width = -1;   // keyword[width], for fixed-size fields
    std::vector<Value> values;
    int line = 0;
    // keyword values { statements } in place of the ';' (nested records and objects)
    bool hasBody = false;
    std::vector<Statement> body;
};

struct Block {
    enum Kind { Resource, IconFamily } kind = Resource;
    uint32_t type = 0;
    int16_t id = 0;
    bool hasName = false;
    std::string name;
    uint8_t attributes = 0;
    std::vector<Statement> body;
    std::string file;       // the source, for messages
    std::string directory;  // files named in the block are relative to it
    int line = 0;
};

// Parses one source file; throws CompileError.
std::vector<Block> ParseSource(const std::string& path);
std::vector<Block> ParseText(const std::string& text, const std::string& file, const std::string& directory);

// 'abcd' as a printable four-character code, for messages.
std::string TypeName(uint32_t type);

} // namespace rescompile
