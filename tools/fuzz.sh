#!/usr/bin/env bash
# `make fuzz`: builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz, writes a data kit installation
# there, seeds each target's corpus from the kit's files and from
# fuzz/seeds/<name>/, then runs every target for FUZZ_SECONDS (default 60),
# FUZZ_JOBS at a time (default: one per core). A finding (crash, leak,
# timeout, memory blow-up) is kept under build/fuzz/findings/<name>/, named
# in the summary, and makes the run fail.
#   FUZZ_SECONDS=300 make fuzz        every target five minutes
#   FUZZ_TARGETS="iff hues" make fuzz only these targets
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
build=build/fuzz
root=$PWD   # the targets work in folders of their own: every path they get is absolute

cmake -S . -B "$build" -G Ninja -Wno-dev -DKO_FUZZ=ON -DKO_WERROR="${KO_WERROR:-OFF}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_all

# The kit and the tool that cuts it into seeds are built instrumented; their
# own leaks at exit are not what is fuzzed.
export ASAN_OPTIONS=detect_leaks=0
kit="$build/datakit-install"
# Written again whenever the kit writer was rebuilt.
if [ ! "$kit/.complete" -nt "$build/datakit" ]; then
  rm -rf "$kit"
  "$build/datakit" --out "$kit" --small-world >/dev/null
  touch "$kit/.complete"
fi
rm -rf "$build/seeds"
"$build/fuzz_seeds" "$kit" "$build/seeds"
unset ASAN_OPTIONS

targets=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  for t in $FUZZ_TARGETS; do targets+=("$t"); done
else
  for f in fuzz/*_fuzz.cpp; do
    name=$(basename "$f" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

rm -rf "$build/findings" "$build/logs"
mkdir -p "$build/findings" "$build/logs"

run_one() {
  local name=$1 root=$2 seconds=$3
  local build="$root/build/fuzz"
  local corpus="$build/corpus/$name" findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings"
  local dirs=("$corpus")
  [ -d "$build/seeds/$name" ] && dirs+=("$build/seeds/$name")
  [ -d "$root/fuzz/seeds/$name" ] && dirs+=("$root/fuzz/seeds/$name")
  # Leaks are findings; the first one ends the target's run like a crash.
  # The guess at a run-time library's thread-local block is off, as in the
  # tests (CMakeLists.txt says why): it can send the leak check into a wild
  # read of its own.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/${name}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$findings/" "${dirs[@]}" >"$build/logs/$name.log" 2>&1 || true
}
export -f run_one

echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $jobs at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$root" "$seconds"

failed=0
failures=()
printf '%-16s %14s  %s\n' target executions result
for name in "${targets[@]}"; do
  log="$build/logs/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  # A unit slower than libFuzzer's report threshold (10 s) is written out
  # too; it is shown, but only the timeout (20 s) makes it a finding.
  finding=$(find "$build/findings/$name" -type f ! -name 'slow-unit-*' 2>/dev/null | head -1)
  slow=$(find "$build/findings/$name" -type f -name 'slow-unit-*' 2>/dev/null | head -1)
  if [ -n "$finding" ]; then
    printf '%-16s %14s  FINDING %s (log %s)\n' "$name" "${runs:-?}" "$finding" "$log"
    failures+=("$name")
    failed=1
  elif [ -z "$runs" ]; then
    printf '%-16s %14s  DID NOT FINISH (log %s)\n' "$name" "?" "$log"
    failures+=("$name")
    failed=1
  elif [ -n "$slow" ]; then
    printf '%-16s %14s  ok (a slow unit: %s)\n' "$name" "$runs" "$slow"
  else
    printf '%-16s %14s  ok\n' "$name" "$runs"
  fi
done
if [ "$failed" -ne 0 ]; then
  # Again at the end, with what each log says of it, where a short tail of
  # the output (a CI page) still shows it.
  for name in "${failures[@]}"; do
    echo "fuzz: $name:"
    grep -m 8 -E "^==[0-9]+==(ERROR|WARNING)|^SUMMARY|runtime error|^#[0-9]+ +0x|ALARM|out-of-memory|Killed" \
      "$build/logs/$name.log" | sed 's/^/  /' || true
    tail -n 3 "$build/logs/$name.log" | sed 's/^/  | /' || true
  done
  echo "fuzz: findings above; reproduce one with $build/<name>_fuzz <file>" >&2
  exit 1
fi
