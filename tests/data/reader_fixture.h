#pragma once
// Runs section readers of the file-order pass on small texts, without a whole load.

#include "data/rules.h"
#include "data/section_readers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace bkn::test {

struct ReaderRun {
    Rules                   rules;
    std::string             dataFolder;
    std::vector<IniSection> sections;

    // Parses text as the named file and hands every section to read, as the
    // loader's file-order pass does; returns the load's first error.
    std::string read(const std::string& file, const std::string& text, SectionReadFn read) {
        std::string error;
        std::istringstream in(text);
        const size_t first = sections.size();
        EXPECT_TRUE(parseIni(in, file, sections, error)) << error;
        SectionLoad load{rules, sections, dataFolder, error};
        for (size_t i = first; i < sections.size(); ++i) {
            read(load, sections[i]);
            if (!error.empty()) break;
        }
        return error;
    }
};

}  // namespace bkn::test
