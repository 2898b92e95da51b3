// Registers the [Map] and [Mission] readers before any test runs, as the
// program's entry does.

#include "map/map_reader.h"
#include "mission/mission_reader.h"

namespace {

const bool registered = [] {
    bkn::registerMapReaders();
    bkn::registerMissionReaders();
    return true;
}();

}  // namespace
