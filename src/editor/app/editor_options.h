#pragma once
// The editor's command line read into MapEditorApp::Options.

#include <string>
#include <string_view>
#include <vector>

#include "editor/app/editor_app.h"

namespace bkn {

// Reads the words after the program name into options, left to right. Returns the
// lines for standard error, without their newlines: options that match nothing and
// options dropped for a value that is not a finite number.
std::vector<std::string> parseEditorOptions(int argc, const char* const* argv, MapEditorApp::Options& options);

// After parsing: a batch mode with no map named opens firstMapId (empty when the data
// list no maps); noMapNamed is set when the name is still empty.
void settleMapName(MapEditorApp::Options& options, const std::string& firstMapId);

// "--help" or "-h": as the first word, the program prints the help lines and exits.
bool isHelpWord(std::string_view word);
// One line for each option the command line knows, "new [size]" and "map id":
// the option with the words after it, then what it does.
std::vector<std::string> editorHelpLines();

}  // namespace bkn
