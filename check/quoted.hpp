#pragma once

// A word as a one-line message shows it, for the one-file check and the
// developer tools alike: in single quotes, with a line feed, a tab and a
// carriage return as \n, \t and \r, any other control character, DEL or
// byte beyond ASCII as \xHH, and a backslash or a quote escaped, so that
// what reaches the terminal is the message alone.

#include <cstdio>
#include <string>

namespace text {

inline std::string quoted(const std::string& word)
{
    std::string out = "'";
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escape[5];
            static_cast<void>(std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte)));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "'";
}

} // namespace text
