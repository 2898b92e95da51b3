#pragma once
// The words of replay text: splitting a line into blank-separated words and
// reading whole-word numbers, shared by the command and record readers.

#include <charconv>
#include <cstdint>
#include <string_view>

namespace bkn::replay_words {

// Blanks between words: space, tab, vertical tab, form feed, carriage return and line feed.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

// Hands out a text's words one at a time.
struct WordReader {
    std::string_view rest;

    // The next word, or empty at the end of the text.
    std::string_view next() {
        size_t start = 0;
        while (start < rest.size() && isBlank(rest[start])) ++start;
        size_t end = start;
        while (end < rest.size() && !isBlank(rest[end])) ++end;
        const std::string_view word = rest.substr(start, end - start);
        rest.remove_prefix(end);
        return word;
    }
    // What follows, its leading blanks left out.
    std::string_view remainder() {
        size_t start = 0;
        while (start < rest.size() && isBlank(rest[start])) ++start;
        return rest.substr(start);
    }
};

// A number taking the whole word in the given base (signed: an optional minus
// sign first); false for an empty word, other characters or a value out of range.
template <class T>
bool wholeNumber(std::string_view word, T& value, int base = 10) {
    if (word.empty()) return false;
    T read{};
    const auto result = std::from_chars(word.data(), word.data() + word.size(), read, base);
    if (result.ec != std::errc() || result.ptr != word.data() + word.size()) return false;
    value = read;
    return true;
}

}  // namespace bkn::replay_words
