/*
 * Builds a text of at least a requested size by appending numbered lines, produced either by a
 * caller's function or by a printf format given each line's number.
 */
#include "tests/support/hosts_lines.h"

#include <cstdio>
#include <utility>

namespace kelvane::test {

std::string hostsLines(std::size_t size, const std::function<std::string(int n)>& line,
                       std::string text) {
    // Stops as soon as the size is reached, so the result overshoots by less than one line; a text
    // already that long gets no line at all.
    for (int n = 0; text.size() < size; ++n) text += line(n);
    return text;
}

std::string hostsLines(std::size_t size, const char* format, std::string text) {
    return hostsLines(size, [format](int n) {
        const int length = std::snprintf(nullptr, 0, format, n);
        std::string line(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
        // The terminating zero goes where std::string keeps its own.
        if (length > 0) std::snprintf(&line[0], line.size() + 1, format, n);
        return line;
    }, std::move(text));
}

}  // namespace kelvane::test
