#!/usr/bin/env bash
# The window test programs hold a folder's files each, and every file's entry
# runs its own suites with a filter: every case of a program runs in exactly one
# of its entries, and no entry runs nothing. Run in a configured and built
# build folder: gl_entries_check.sh [build folder].
set -euo pipefail
build="$(cd "${1:-.}" && pwd)"
cd "$build"
export BKN_USERDIR=none ASAN_OPTIONS=detect_leaks=0

# The full names (Suite.Case) a program lists, with the given arguments.
list_cases() {
    "$@" --gtest_list_tests | awk '
        /^[^ ]/ { suite = $1; next }
        /^  [^ ]/ { print suite $1 }'
}

# "entry<TAB>program<TAB>filter" for every window entry of a test program (no filter: all of it).
entries="$(ctest -N -V -L gl | awk '
    /^[0-9]+: Test command: / {
        program = ""; filter = ""
        for (i = 4; i <= NF; i++) {
            field = $i; gsub(/"/, "", field)
            if (field ~ /_gl_tests$/) program = field
            if (field ~ /^--gtest_filter=/) filter = substr(field, 16)
        }
        next
    }
    /^ *Test +#[0-9]+: / {
        if (program != "") print $3 "\t" program "\t" filter
        program = ""
    }')"
[ -n "$entries" ] || { echo "no window test entry found in $build"; exit 1; }

status=0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for program in $(cut -f2 <<<"$entries" | sort -u); do
    [ -x "$program" ] || { echo "$program: not built"; status=1; continue; }
    list_cases "$program" | sort >"$work/whole"
    : >"$work/union"
    while IFS=$'\t' read -r entry entry_program filter; do
        [ "$entry_program" = "$program" ] || continue
        if [ -n "$filter" ]; then
            list_cases "$program" "--gtest_filter=$filter" >"$work/entry"
        else
            list_cases "$program" >"$work/entry"
        fi
        if [ ! -s "$work/entry" ]; then
            echo "$entry: its filter $filter runs no case"
            status=1
        fi
        cat "$work/entry" >>"$work/union"
    done <<<"$entries"
    sort "$work/union" >"$work/sorted"
    twice="$(uniq -d "$work/sorted")"
    if [ -n "$twice" ]; then
        echo "$program: cases run by more than one entry:"
        echo "$twice"
        status=1
    fi
    missing="$(sort -u "$work/sorted" | comm -23 "$work/whole" -)"
    if [ -n "$missing" ]; then
        echo "$program: cases no entry runs:"
        echo "$missing"
        status=1
    fi
    echo "$(basename "$program"): $(wc -l <"$work/whole") cases, each in exactly one entry"
done
exit $status
