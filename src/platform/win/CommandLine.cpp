/*
 * Splits one code page 932 command line into arguments in a single pass from left to right,
 * keeping only a position and whether a quoted group is open.
 */
#include "platform/win/CommandLine.h"

#include "platform/win/Codepage932.h"

namespace win {

std::vector<std::string> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = line.size();
    while (true) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        // An argument begins at any non-blank, so "" on its own gives an empty argument. A group
        // still open at the end of the line takes the rest, blanks included.
        std::string arg;
        bool quoted = false;
        while (i < n) {
            const char c = line[i];
            if (!quoted && (c == ' ' || c == '\t'))
                break;
            if (c == '\\') {
                size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                // Three backslashes and a quote give one backslash and a literal quote; two give
                // one backslash and leave the quote unread, for the branch below to open or close
                // the group.
                if (i < n && line[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                // "" inside a group is one literal quote.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            // A double-byte character is copied whole: its trail byte may look like "\".
            const size_t length = win::CharLengthAt(line, i);
            arg.append(line.substr(i, length));
            i += length;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace win
