#include "net/net_text.h"

#include <cstdint>

namespace bkn {

std::string toWord(std::string_view text) {
    if (text.empty()) return "Player";
    std::string word(text.substr(0, kMaxWordBytes));
    // Control bytes would split the word or reach a terminal as escapes.
    for (char& c : word)
        if (uint8_t(c) <= 32 || uint8_t(c) == 127) c = '_';
    return word;
}

std::string wordToText(std::string_view word) {
    std::string text(word);
    for (char& c : text)
        if (c == '_') c = ' ';
    return text;
}

std::string flagsText(const std::vector<bool>& bits) {
    if (bits.empty()) return "-";
    std::string text;
    text.reserve(bits.size());
    for (const bool bit : bits) text.push_back(bit ? '1' : '0');
    return text;
}

std::string cleanChatText(std::string_view text) {
    std::string clean;
    for (const char c : text) {
        const uint8_t byte = uint8_t(c);
        if (byte >= 32 && byte <= 126) {
            if (byte == ' ' && clean.empty()) continue;
            clean.push_back(c);
        } else if (byte >= 192) {
            // The lead byte of a multi-byte character; its continuation bytes are dropped.
            clean.push_back('?');
        }
        if (clean.size() == kMaxChatTextChars) break;
    }
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
    return clean;
}

}  // namespace bkn
