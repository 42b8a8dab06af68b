// Tokens of a settings text, split at any of a set of delimiter characters. The text itself
// stays as it is, so the built-in settings can be parsed at every driver start.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline std::vector<std::string> SettingTokens(const char* text, const char* delimiters)
{
    std::vector<std::string> out;
    std::string current;
    for (const char* p = text; p && *p; ++p) {
        if (std::strchr(delimiters, *p)) {
            if (!current.empty())
                out.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

// Token number n (from 1) as an integer or a double; 0 when the text has fewer tokens.
inline int SettingInt(const std::vector<std::string>& t, size_t n)
{
    return n >= 1 && n <= t.size() ? std::atoi(t[n - 1].c_str()) : 0;
}
inline double SettingDouble(const std::vector<std::string>& t, size_t n)
{
    return n >= 1 && n <= t.size() ? std::atof(t[n - 1].c_str()) : 0.0;
}
