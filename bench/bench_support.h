#pragma once
// Small helpers the benchmark programs share.

#include <cstdlib>
#include <fstream>
#include <string>

namespace bkn::bench {

// Peak resident set of this process since it started, in MiB.
inline double peakMiB() {
    std::ifstream status("/proc/self/status");
    std::string   line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

}  // namespace bkn::bench
