// The INI parser and the section reader's value getters on any bytes.

#include "base/section_reader.h"
#include "fuzz_support.h"

#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bkn;
    std::vector<IniSection> sections;
    fuzz::parseText(fuzz::textOf(data, size), "units.ini", sections);
    std::string error;
    for (const IniSection& s : sections) {
        SectionReader r(s, error);
        // The getters read a key's first entry: once per key is enough, and
        // keeps a section of one key repeated from costing its square.
        std::set<std::string> keys;
        for (const IniEntry& e : s.entries) {
            glm::vec4 c;
            parseHexColour(e.value, c);
            if (keys.insert(toLowerAscii(e.key)).second) {
                // A key's first entry: the getters run it through the parsers.
                r.getNumber(e.key, 0.0f);
                r.getInt(e.key, 0);
                r.getUint(e.key, 0);
                r.getBool(e.key, false);
                r.getTwoNumbers(e.key, {0.0f, 0.0f});
                r.getColour(e.key, glm::vec3(0.0f), true);
            } else {
                // Later entries of a key: their values through the same parsers.
                r.parseNumber(e.value, e);
                r.parseInt(e.value, e);
                bool flag = false;
                r.parseBool(e.value, flag);
                splitValueWords(e.value);
            }
            error.clear();
        }
        r.checkUnknownKeys();
        error.clear();
    }
    return 0;
}
