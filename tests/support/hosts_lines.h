// Hosts-like texts of a size a test asks for: numbered lines of entries, as block lists hold
// them, every line telling itself apart from the others by its number.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace kelvane::test {

// text, then line(0), line(1), ... until the whole holds at least `size` bytes.
std::string hostsLines(std::size_t size, const std::function<std::string(int n)>& line,
                       std::string text = {});
// The same, each line a printf format of its number: "0.0.0.0 ads%07d.example.com\r\n".
std::string hostsLines(std::size_t size, const char* format, std::string text = {});

}  // namespace kelvane::test
