#pragma once
// [Model] records.

#include <string>

namespace bkn {

struct ModelDef {
    std::string id;
};

}  // namespace bkn
