#!/usr/bin/env bash
# clazy finds nothing in the program's sources: its level 0 checks (sure faults) and level 1
# (likely faults and wasted work: detaching containers, connects to lambdas without a context,
# non-POD statics, ...), warnings as errors. Needs the build's compile_commands.json.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$1
[ -f "$build/compile_commands.json" ] || { echo "FAIL: no compile_commands.json in $build"; exit 1; }
cd "$source_dir"
mapfile -t files < <(git ls-files 'app/*.cpp' 'model/*.cpp' 'ui/*.cpp' 'combo/*.cpp' 'spellbook/*.cpp' 'tools/*.cpp' 2>/dev/null ||
    find app model ui combo spellbook tools -name '*.cpp')
log="$build/clazy.log"
: >"$log"
# As many at a time as the machine has cores, like the build.
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -I{} \
    clazy-standalone -p "$build" --checks=level0,level1 \
    --header-filter="^$source_dir/(app|model|ui|combo|spellbook|tools)/" \
    --extra-arg=-Werror {} >>"$log" 2>&1 || {
    grep -E "(warning|error):" "$log" | sort -u
    echo "FAIL: clazy found the above (whole output in $log)"
    exit 1
}
echo "clazy: ${#files[@]} files clean"
