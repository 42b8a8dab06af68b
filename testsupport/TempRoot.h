// A temporary Mac root for one test: CARBON_ROOT (local and system domains) and CARBON_HOME
// (user domain) point into a fresh folder that is removed, with everything in it, afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace testsupport {

// Both variables belong to the whole process, so code run and children started while the object
// lives see the new root. Nested roots must end in reverse order, since the destructor puts back
// the values its own constructor found.
class TempRoot {
public:
    TempRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in this buffer, so m_path is taken from it
        // after the call.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        std::filesystem::create_directories(root() / "Library");
        std::filesystem::create_directories(home() / "Library");
        save("CARBON_ROOT", m_savedRoot);
        save("CARBON_HOME", m_savedHome);
        setenv("CARBON_ROOT", root().c_str(), 1);
        setenv("CARBON_HOME", home().c_str(), 1);
    }
    ~TempRoot()
    {
        restore("CARBON_ROOT", m_savedRoot);
        restore("CARBON_HOME", m_savedHome);
        // With an error code, remove_all reports a failure instead of throwing, which would end
        // the program from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    std::filesystem::path path() const { return m_path; }
    std::filesystem::path root() const { return m_path / "root"; }
    std::filesystem::path home() const { return m_path / "home"; }

private:
    static void save(const char* name, std::optional<std::string>& slot)
    {
        // An unset variable leaves the slot empty and is unset again later; one set to empty text
        // comes back as empty text.
        if (const char* value = std::getenv(name))
            slot = value;
    }
    static void restore(const char* name, const std::optional<std::string>& slot)
    {
        if (slot)
            setenv(name, slot->c_str(), 1);
        else
            unsetenv(name);
    }

    std::filesystem::path m_path;
    std::optional<std::string> m_savedRoot;
    std::optional<std::string> m_savedHome;
};

} // namespace testsupport
