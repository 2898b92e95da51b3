#!/usr/bin/env bash
# The house rules a reader can check by eye: no C++ file over 900 lines, pi
# defined once (src/base/numbers.h), and the registry never written through a
# const one cast away.
set -euo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
cd "$root"
status=0
# One wc for every file: a process per file takes seconds on a busy machine.
if ! find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 wc -l |
    awk '$2 != "total" && $1 > 900 { print $2 ": " $1 " lines, over 900: split it along its sections"; over = 1 }
         END { exit over }'; then
    status=1
fi
if grep -rnE --include='*.cpp' --include='*.h' '(constexpr|const)[^=;]*\bkPi[[:space:]]*=' src tests bench fuzz |
    grep -v '^src/base/numbers.h:'; then
    echo "pi is defined above outside src/base/numbers.h"
    status=1
fi
if grep -rnE --include='*.cpp' --include='*.h' 'const_cast<[[:space:]]*Registry' src; then
    echo "a const registry is cast away above: read it through its const views"
    status=1
fi
exit $status
