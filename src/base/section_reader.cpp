/*
 * Turns the text values of one INI section into strings, booleans, numbers and colours. Each
 * getter looks its key up, which marks the matching entries as asked for, then parses the value;
 * an absent key gives the caller's default without an error. Bad text goes through entryError to
 * fail, which keeps the first message, so a caller can read a whole section and look at the error
 * once. checkUnknownKeys belongs after the last lookup, because it reports whatever no lookup has
 * touched.
 */
#include "base/section_reader.h"

#include "base/name_index.h"
#include "base/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

// Index of this file:
// [SECTION] Number texts
// [SECTION] SectionReader

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Number texts
// ---------------------------------------------------------------------------

namespace {

// Optional sign and decimal digits only.
bool isWholeNumberText(const std::string& text) {
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Whole numbers read exactly, clamped to [lo, hi] instead of wrapping.
int64_t readWholeClamped(const std::string& text, int64_t lo, int64_t hi) {
    // Reads text[0] unchecked and takes the rest for digits, so callers pass only text that
    // isWholeNumberText accepted.
    bool negative = text[0] == '-';
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        v = v * 10 + (text[i] - '0');
        // Stopping here also keeps v from overflowing on a long row of digits: v is at most 2^40
        // before a step, so ten times that plus a digit still fits 64 bits.
        if (v > (int64_t(1) << 40)) break;  // far beyond any range asked for
    }
    if (negative) v = -v;
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

// The number must take up the whole text: "2.5" passes, while "2.5m" fails because only 3 of its 4
// bytes are used. Infinity and NaN are refused too, and on failure value keeps what it held.
bool parseFloatText(const std::string& text, float& value) {
    size_t used = 0;
    float v = leadingFloat(text, used);
    if (used == 0 || used != text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Takes '#' and six hex digits, two per channel, with alpha set to 1: "#FF8000" gives 1, 128/255
// and 0. colour is written only on success.
bool parseHexColour(const std::string& text, glm::vec4& colour) {
    if (text.size() != 7 || text[0] != '#') return false;
    std::string digits = text.substr(1);
    const char* begin = digits.c_str();
    char* end = nullptr;
    long v = std::strtol(begin, &end, 16);
    if (end == begin || *end != '\0') return false;
    colour = glm::vec4(float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f,
                       float(v & 0xFF) / 255.0f, 1.0f);
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] SectionReader
// ---------------------------------------------------------------------------

namespace {

// Sections up to this many entries are searched straight through.
constexpr size_t kIndexedEntries = 16;

}  // namespace

// Visits the entries under key in file order, in any letter case, and marks each as asked for, so
// repeated keys do not turn up as unknown. Long sections get an index of (hash, entry number)
// pairs, built on the first lookup and kept, so the entries must not change after that.
template <class Visit>
void SectionReader::forEachEntry(std::string_view key, Visit visit) {
    const std::vector<IniEntry>& entries = section.entries;
    if (entries.size() <= kIndexedEntries) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!equalsNoCase(entries[i].key, key)) continue;
            asked[i] = true;
            visit(i);
        }
        return;
    }
    if (keyIndex.empty()) {
        keyIndex.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) keyIndex.emplace_back(hashNoCase(entries[i].key), uint32_t(i));
        std::sort(keyIndex.begin(), keyIndex.end());
    }
    const uint64_t hash = hashNoCase(key);
    // Pairs sort by hash and then by entry number, so searching with number 0 lands on the first
    // entry of this hash, and equal keys follow in file order. find and findLast rely on that.
    auto it = std::lower_bound(keyIndex.begin(), keyIndex.end(), std::pair<uint64_t, uint32_t>(hash, 0));
    for (; it != keyIndex.end() && it->first == hash; ++it) {
        if (!equalsNoCase(entries[it->second].key, key)) continue;  // a hash shared by another key
        asked[it->second] = true;
        visit(size_t(it->second));
    }
}

const IniEntry* SectionReader::find(std::string_view key) {
    const IniEntry* first = nullptr;
    forEachEntry(key, [&](size_t i) {
        if (first == nullptr) first = &section.entries[i];
    });
    return first;
}

const IniEntry* SectionReader::findLast(std::string_view key) {
    const IniEntry* last = nullptr;
    forEachEntry(key, [&](size_t i) { last = &section.entries[i]; });
    return last;
}

std::vector<const IniEntry*> SectionReader::findAll(std::string_view key) {
    std::vector<const IniEntry*> out;
    forEachEntry(key, [&](size_t i) { out.push_back(&section.entries[i]); });
    return out;
}

// An entry with an empty value counts as present and gives an empty string, not def.
std::string SectionReader::getString(std::string_view key, const std::string& def) {
    const IniEntry* e = find(key);
    return e ? e->value : def;
}

bool SectionReader::parseBool(const std::string& text, bool& value) const {
    if (equalsNoCase(text, "yes") || equalsNoCase(text, "true") || text == "1") {
        value = true;
        return true;
    }
    if (equalsNoCase(text, "no") || equalsNoCase(text, "false") || text == "0") {
        value = false;
        return true;
    }
    return false;
}

bool SectionReader::getBool(std::string_view key, bool def) {
    const IniEntry* e = find(key);
    if (!e) return def;
    bool v = def;
    if (!parseBool(e->value, v)) {
        entryError(*e, "expected yes/no");
        return def;
    }
    return v;
}

// Reports bad text but still returns a finite number, so callers can go on computing: "12abc"
// gives an error and 12, "abc" an error and 0, "inf" an error and 0.
float SectionReader::parseNumber(const std::string& text, const IniEntry& entry) {
    size_t used = 0;
    const float v = leadingFloat(text, used);
    if (used == 0 || used != text.size()) {
        entryError(entry, "'" + text + "' is not a number");
        return std::isfinite(v) ? v : 0.0f;
    }
    if (!std::isfinite(v)) {
        entryError(entry, "'" + text + "' is not a finite number");
        return 0.0f;
    }
    return v;
}

int32_t SectionReader::parseInt(const std::string& text, const IniEntry& entry) {
    // A whole number is read exactly: through a float it would lose its low
    // bits above 2^24 and wrap at 2^31.
    if (isWholeNumberText(text))
        return int32_t(readWholeClamped(text, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max()));
    // Any other form rounds through the float: beyond the 32-bit range it has no
    // value and gives 0, except 2^31, which is what 2147483647 becomes as a float.
    const double r = std::round(double(parseNumber(text, entry)));
    if (r == 2147483648.0) return std::numeric_limits<int32_t>::min();
    // Checked before the cast, since converting a double outside the 32-bit range is undefined.
    // "3e9" ends here as 0, whereas "3000000000" was already clamped to 2147483647 above.
    if (!(r >= -2147483648.0 && r < 2147483648.0)) return 0;
    return int32_t(r);
}

float SectionReader::getNumber(std::string_view key, float def) {
    const IniEntry* e = find(key);
    return e ? parseNumber(e->value, *e) : def;
}

int32_t SectionReader::getInt(std::string_view key, int32_t def) {
    const IniEntry* e = find(key);
    return e ? parseInt(e->value, *e) : def;
}

// Negative values become 0 and large ones stop at 4294967295, with no error for either. Other
// forms round through a float, so "2.5" gives 3.
uint32_t SectionReader::getUint(std::string_view key, uint32_t def) {
    const IniEntry* e = find(key);
    if (!e) return def;
    if (isWholeNumberText(e->value))
        return uint32_t(readWholeClamped(e->value, 0, std::numeric_limits<uint32_t>::max()));
    float f = parseNumber(e->value, *e);
    if (std::isnan(f) || f <= 0.0f) return 0;
    double r = std::round(double(f));
    return r >= 4294967295.0 ? std::numeric_limits<uint32_t>::max() : uint32_t(r);
}

// A wrong word count gives the whole default; a bad word among two is reported and replaced on its
// own by parseNumber's result. The braces evaluate left to right, so the first bad word is the one
// named.
std::pair<float, float> SectionReader::getTwoNumbers(std::string_view key, std::pair<float, float> def) {
    const IniEntry* e = find(key);
    if (!e) return def;
    std::vector<std::string> words = splitValueWords(e->value);
    if (words.size() != 2) {
        entryError(*e, "expected two numbers");
        return def;
    }
    return {parseNumber(words[0], *e), parseNumber(words[1], *e)};
}

// With byteForm the three numbers are divided by 255, so "255 0 51" gives 1, 0 and 0.2. def is
// returned as it stands, so it must already be in the divided scale.
glm::vec3 SectionReader::getColour(std::string_view key, glm::vec3 def, bool byteForm) {
    const IniEntry* e = find(key);
    if (!e) return def;
    std::vector<std::string> words = splitValueWords(e->value);
    if (words.size() != 3) {
        entryError(*e, byteForm ? "expected r g b (0..255)" : "expected three numbers");
        return def;
    }
    glm::vec3 c(parseNumber(words[0], *e), parseNumber(words[1], *e), parseNumber(words[2], *e));
    if (byteForm) c /= 255.0f;
    return c;
}

void SectionReader::checkUnknownKeys() {
    for (size_t i = 0; i < section.entries.size(); ++i)
        if (!asked[i]) entryError(section.entries[i], "unknown key");
}

void SectionReader::entryError(const IniEntry& entry, const std::string& message) {
    fail(entry.line, entry.key + ": " + message);
}

// The first error wins and later ones are dropped. A message reads like "file:12 [type id] key:
// unknown key", with the id left out for a one-word header. Names and message come from the file's
// own text, hence the escaping.
void SectionReader::fail(int line, const std::string& message) {
    if (!error.empty()) return;
    error = section.where(line) + " [" + escapeControlBytes(section.type);
    if (!section.id.empty()) error += " " + escapeControlBytes(section.id);
    error += "] " + escapeControlBytes(message);
}

}  // namespace bkn
