#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace bkn {

// One protocol word: "Player" for an empty text, white space and other control
// bytes as '_', at most 24 bytes.
std::string toWord(std::string_view text);
// '_' back to spaces, for display.
std::string wordToText(std::string_view word);
// '1' per set bit, '0' per clear one, in seat order; "-" for none.
std::string flagsText(const std::vector<bool>& bits);
// Printable ASCII kept, a multi-byte character as one '?', the rest dropped;
// trimmed and cut to 120 characters.
std::string cleanChatText(std::string_view text);

constexpr size_t kMaxWordBytes     = 24;
constexpr size_t kMaxChatTextChars = 120;

}  // namespace bkn
