#pragma once
// The option language of Lot, Area and Boundary lines, both ways.

#include "defs/map_def.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

// Each parser starts from a default record; false with the first problem in error.
bool parseLotOptions(const std::vector<std::string>& words, MapLot& out, std::string& error);
bool parseAreaLine(const std::vector<std::string>& words, MapArea& out, std::string& error);
bool parseBoundaryLine(const std::vector<std::string>& words, MapBoundary& out, std::string& error);

std::string formatLotOptions(const MapLot& lot);
std::string formatAreaOptions(const MapArea& area);
std::string formatBoundaryOptions(const MapBoundary& boundary);

// Props=... and Without=...; false when the key is neither.
bool parsePropsOption(const std::string& key, const std::string& value, int8_t& props, uint32_t& without,
                      std::string& error);
std::string formatPropsOptions(int8_t props, uint32_t without);
// A plain decimal number filling the whole word (no '+', no inf or nan).
bool parseNumberExact(const std::string& word, float& out);
// "%.2f" without trailing zeros; keeps "-0".
std::string formatOptionNumber(float value);

float defaultBoundaryHeight(BoundaryKind kind);

}  // namespace bkn
