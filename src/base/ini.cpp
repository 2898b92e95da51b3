#include "base/ini.h"

#include "base/file_read.h"

#include <streambuf>

namespace bkn {

namespace {

// POSIX-locale classes, whatever the process locale says, as tables: these
// run on every byte of every file, and a lookup beats a chain of comparisons.
struct ByteClasses {
    bool space[256]     = {};
    bool separator[256] = {};  // between the words of a value
    char lowered[256]   = {};
};
constexpr ByteClasses makeByteClasses() {
    ByteClasses t;
    for (int c = 0; c < 256; ++c) {
        const bool space = c == ' ' || (c >= '\t' && c <= '\r');
        t.space[c] = space;
        t.separator[c] = space || c == ',';
        t.lowered[c] = char((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    }
    return t;
}
constexpr ByteClasses kByteClasses = makeByteClasses();

bool isSpace(char c) { return kByteClasses.space[static_cast<unsigned char>(c)]; }
bool isSeparator(char c) { return kByteClasses.separator[static_cast<unsigned char>(c)]; }
bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char foldCase(char c) { return kByteClasses.lowered[static_cast<unsigned char>(c)]; }

std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A ';' always starts a comment; a '#' does unless a hex digit follows it,
// so colours like #ff8800 and names like Dog#1 survive.
size_t commentStart(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ';') return i;
        if (line[i] == '#' && !(i + 1 < line.size() && isHexDigit(line[i + 1]))) return i;
    }
    return std::string_view::npos;
}

}  // namespace

const IniEntry* IniSection::findEntry(std::string_view name) const {
    for (const IniEntry& e : entries)
        if (equalsNoCase(e.key, name)) return &e;
    return nullptr;
}

std::string IniSection::where(int lineNumber) const {
    return file + ":" + std::to_string(lineNumber);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    return true;
}

std::string escapeControlBytes(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7F) {
            out += c;
            continue;
        }
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

std::string iniSafeValue(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const char c = text[i];
        if (c == '\t' || c == '\n' || c == '\r') out[i] = ' ';
        else if (c == ';') out[i] = ',';
        else if (c == '#' && !(i + 1 < text.size() && isHexDigit(text[i + 1]))) out[i] = ' ';
    }
    return out;
}

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = foldCase(c);
    return out;
}

void splitValueWords(std::string_view text, std::vector<std::string>& words) {
    // The words already there are written over, so their buffers serve again.
    size_t count = 0;
    size_t i     = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !isSeparator(text[i])) ++i;
        if (i == start) break;
        if (count < words.size()) words[count].assign(text.data() + start, i - start);
        else words.emplace_back(text.substr(start, i - start));
        ++count;
    }
    words.resize(count);
}

std::vector<std::string> splitValueWords(std::string_view text) {
    // Counted first so the list is allocated once: this runs for nearly every value of every load.
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (!isSeparator(text[i]) && (i == 0 || isSeparator(text[i - 1]))) ++count;
    std::vector<std::string> words;
    words.reserve(count);
    splitValueWords(text, words);
    return words;
}

namespace {

// The one reading of the dialect. With skipped given, a line that cannot be
// read is named there and passed over; without it, it ends the read.
bool readIniLines(std::istream& in, const std::string& fileName, std::vector<IniSection>& sections,
                  std::vector<std::string>* skipped, std::string& error) {
    std::string raw;
    int lineNumber = 0;
    bool haveSection = false;
    // True when the read goes on past the bad line.
    auto fail = [&](const char* message) {
        std::string text = fileName + ":" + std::to_string(lineNumber) + message;
        if (!skipped) {
            error = std::move(text);
            return false;
        }
        skipped->push_back(std::move(text));
        return true;
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        std::string_view line = raw;
        // Editors that save UTF-8 may start the file with a byte-order mark; it is no part of the text.
        if (lineNumber == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
        size_t cut = commentStart(line);
        if (cut != std::string_view::npos) line = line.substr(0, cut);
        line = trim(line);
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']') {
                if (fail(": unterminated section header")) continue;
                return false;
            }
            std::vector<std::string> words = splitValueWords(line.substr(1, line.size() - 2));
            if (words.empty() || words.size() > 2) {
                if (fail(": expected [Type] or [Type Id]")) continue;
                return false;
            }
            IniSection& s = sections.emplace_back();
            s.type = std::move(words[0]);
            if (words.size() == 2) s.id = std::move(words[1]);
            s.file = fileName;
            s.line = lineNumber;
            haveSection = true;
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || !haveSection) {
            if (fail(": expected 'Key = value' inside a section")) continue;
            return false;
        }
        sections.back().entries.push_back(
            {std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1))), lineNumber});
    }
    // getline stops both at the end and at a failed read; only the end is a whole file.
    if (in.bad()) {
        error = "cannot read " + fileName;
        return false;
    }
    return true;
}

}  // namespace

bool parseIni(std::istream& in, const std::string& fileName, std::vector<IniSection>& sections,
              std::string& error) {
    return readIniLines(in, fileName, sections, nullptr, error);
}

bool parseIniSkippingBadLines(std::istream& in, const std::string& fileName, std::vector<IniSection>& sections,
                              std::vector<std::string>& skipped, std::string& error) {
    return readIniLines(in, fileName, sections, &skipped, error);
}

bool readIniFile(const std::string& path, std::vector<IniSection>& sections, std::string& error) {
    std::string text;
    if (!readRegularFile(path, text, error)) return false;
    // The text already in memory, read as a stream without another copy.
    struct TextBuffer : std::streambuf {
        explicit TextBuffer(std::string& text) { setg(text.data(), text.data(), text.data() + text.size()); }
    } buffer(text);
    std::istream in(&buffer);
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return parseIni(in, name, sections, error);
}

}  // namespace bkn
