#!/usr/bin/env bash
# Fails on any #include in src/ that points up or sideways against the library
# chain of src/CMakeLists.txt: a library includes only itself and those before it.
set -euo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
chain=$(sed -n 's/^set(BKN_LIBRARY_CHAIN \(.*\))$/\1/p' "$root/src/CMakeLists.txt")
[ -n "$chain" ] || { echo "no BKN_LIBRARY_CHAIN in src/CMakeLists.txt"; exit 1; }

cd "$root/src"
status=0
find . \( -name '*.h' -o -name '*.cpp' \) | sed 's#^\./##' | sort | while IFS= read -r file; do
    grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || printf '%s:\n' "$file"
done | awk -v chain="$chain" '
    BEGIN { n = split(chain, libs, " "); for (i = 1; i <= n; i++) rank[libs[i]] = i }
    # The library of a path: the longest chain entry it lies in.
    function libraryOf(path,    i, best) {
        best = ""
        for (i = 1; i <= n; i++)
            if (index(path, libs[i] "/") == 1 && length(libs[i]) > length(best)) best = libs[i]
        return best
    }
    {
        file = substr($0, 1, index($0, ":") - 1)
        own = libraryOf(file)
        if (own == "") { if (!(file in seen)) print file ": not in a library of the chain"; seen[file] = 1; bad = 1; next }
        if (!match($0, /"[^"]*"/)) next
        target = substr($0, RSTART + 1, RLENGTH - 2)
        lib = libraryOf(target)
        if (lib == "") next  # a file beside it or a third-party header
        if (rank[lib] > rank[own] || (rank[lib] == rank[own] && lib != own)) {
            print file ": includes " target ", which lies above " own
            bad = 1
        }
    }
    END { exit bad }' || status=1

if grep -rn 'LINK_INTERFACE_MULTIPLICITY' "$root/CMakeLists.txt" "$root/src" >/dev/null; then
    echo "a CMake file sets a link multiplicity"
    status=1
fi
[ "$status" -eq 0 ] && echo "include chain holds: ${chain}"
exit "$status"
