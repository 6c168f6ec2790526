#!/usr/bin/env bash
# The client's footprint on the demo installation, for the headless backend
# and for SDL on a virtual display (Xvfb): the time from the start of the
# process to its main loop (the log's "just before main program loop" line),
# the peak resident memory, and the CPU it takes over 20 s at rest; then a
# SIGTERM, after which it must end with code 0 through its exit list.
# Goals: start-up under 100 ms, resident memory under 64 MB, idle CPU under
# 1% of a core. The start-up is given as wall-clock time and as the CPU time
# the process took to get there (every thread's, in nanoseconds from the
# scheduler), which a busy machine inflates less; also to the first frame
# presented (the log's "first frame presented" line).
#
# Then the headless start-up to the first presented frame again, medians of
# five runs, with the goal of 50 ms of CPU.
#
# Then the idle CPU on each screen a player stops at (main menu, server list,
# character list, world), headless and under SDL, with the goal of 0.5 %;
# and under SDL full screen on a 1920 x 1080 display (the frame scaled to
# it), the same goal.
#
# Then, under SDL, the start-up to the first presented frame beside that of
# a minimal SDL program (tools/footprint/MinimalSdlWindow.cpp: a 640 x 480
# window, one frame), seven runs of each taken in turn after one of each
# unmeasured; the goal is at most 1.5 times the minimal program's. Both are
# started alike (a subshell that execs the program itself), and the pairs
# alternate which of the two goes first.
#
#   tools/footprint.sh [BUILD_DIR]      (default build/release)
#   KO_FOOTPRINT_SECONDS=N              the idle window (default 20)
set -u -o pipefail

build=${1:-build/release}
idle=${KO_FOOTPRINT_SECONDS:-20}
root=$(pwd)
demo=$root/build/demo
work=$root/build/footprint
registry=$demo/registry
client=$root/$build/ko
ticks=$(getconf CLK_TCK)

if [ ! -x "$client" ]; then
  echo "footprint: no client at $client" >&2
  exit 1
fi
# The demo installation of `make run`, written again when it predates a
# file the client now reads.
if [ ! -f "$registry" ] || [ ! -f "$demo/light.mul" ]; then
  KO_REGISTRY_FILE=$registry "$root/$build/datakit" --out "$demo" --register >/dev/null || exit 1
fi

# An awk function for the figures: a mark beside one that is not under its
# goal, so that none passes unnoticed in the lines.
over_goal='function over(value, goal) { return value + 0 >= goal ? " [OVER GOAL " goal "]" : "" }'

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The CPU time of every thread of a process so far, in ms (fractions kept).
cpu_ms() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {printf "%.1f", ns / 1e6}'; }

# wait_for PID FILE TEXT: polls until FILE holds TEXT; prints "WALL_MS CPU_MS
# FAULTS" from START (set by the caller) to then, or nothing when the process
# ended. A line that says "(CPU N ms)" gives the CPU time the process took to
# write it, which the poll would overstate by the work done after it; one
# that says "after N page faults" the pages the system brought in by then
# (a figure the machine's load does not change), else FAULTS is "-".
wait_for() {
  local pid=$1 file=$2 text=$3
  for _ in $(seq 1 5000); do
    if grep -q "$text" "$file" 2>/dev/null; then
      local cpu
      cpu=$(cpu_ms "$pid")
      local own
      own=$(grep -m1 "$text" "$file" | sed -n 's/.*(CPU \([0-9.]*\) ms).*/\1/p')
      local faults
      faults=$(grep -m1 "$text" "$file" | sed -n 's/.* after \([0-9]*\) page faults.*/\1/p')
      echo "$(( $(now_ms) - start )) ${own:-$cpu} ${faults:--}"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.002
  done
  return 1
}

# stop PID: SIGTERM, then the exit code (or "hung" after 5 s and a SIGKILL).
stop() {
  local pid=$1 waited=0
  kill -TERM "$pid" 2>/dev/null
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 500 ]; do
    sleep 0.01
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    echo hung
  else
    wait "$pid"
    echo $?
  fi
}

# run_client FOLDER [VAR=VALUE...]: starts the client in FOLDER, in the
# background, with the demo's registry and a runtime folder of its own. The
# subshell execs the client itself, as compare_with_minimal starts the
# minimal program: the CPU time a process reports includes whatever ran in
# it before its program, and `env` there would be one more program loaded.
run_client() {
  local folder=$1
  shift
  (cd "$folder" && export KO_REGISTRY_FILE="$registry" KO_RUNTIME_DIR="$folder/run" KO_LOG_DIR="$folder" "$@" && exec "$client") \
    >"$folder/stdout" 2>&1 &
}

# measure NAME: runs the client with the environment already set, prints one
# line of figures.
measure() {
  local name=$1 folder=$work/$1
  rm -rf "$folder"
  mkdir -p "$folder/run"
  local log=$folder/KOReport0.log
  local start
  start=$(now_ms)
  run_client "$folder"
  local pid=$!
  local reached="" startupCpu=0
  for _ in $(seq 1 5000); do
    if grep -q "just before main program loop" "$log" 2>/dev/null; then
      reached=$(now_ms)
      startupCpu=$(cpu_ms "$pid")
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.002
  done
  if [ -z "$reached" ]; then
    echo "  $name: the client did not reach its main loop (see $folder)"
    kill -KILL "$pid" 2>/dev/null
    return 1
  fi
  local startup=$((reached - start))
  local presented
  presented=$(wait_for "$pid" "$log" "first frame presented") || presented="- -"
  sleep 1
  local before after
  before=$(cpu_ticks "$pid")
  sleep "$idle"
  after=$(cpu_ticks "$pid")
  local rss
  rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  local code=0 waited=0
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 500 ]; do
    sleep 0.01
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    code="hung"
  else
    wait "$pid"
    code=$?
  fi
  local stopped="no"
  grep -q "KOReport: stopping" "$log" && stopped="yes"
  awk -v n="$name" -v s="$startup" -v sc="$startupCpu" -v r="$rss" -v c=$((after - before)) -v t="$ticks" \
    -v i="$idle" -v x="$code" -v e="$stopped" -v p="$presented" "$over_goal"'
    BEGIN {
      split(p, f, " ")
      printf "  %-9s start-up %4d ms%s (CPU %5.1f ms)   first frame %s ms (CPU %s ms)   peak RSS %6.1f MB%s   idle CPU %5.2f %%%s   SIGTERM: exit %s, exit list ran: %s\n",
             n, s, over(s, 100), sc, f[1], f[2], r / 1024, over(r / 1024, 64), 100 * c / t / i, over(100 * c / t / i, 1),
             x, e }'
}

# median RUNS K: the median of the K-th figure of the lines of RUNS.
median() { printf "$1" | awk -v k="$2" 'NF {print $k}' | sort -n | awk '{v[NR] = $1} END {print NR ? v[int((NR + 1) / 2)] : "-"}'; }

# first_frame_runs BACKEND N: the client's start-up to its first presented
# frame, N runs; one "WALL_MS CPU_MS FAULTS" line each.
first_frame_runs() {
  local backend=$1 runs=$2 n
  for n in $(seq 1 "$runs"); do
    local folder=$work/first-frame-$backend-$n
    rm -rf "$folder"
    mkdir -p "$folder/run"
    start=$(now_ms)
    run_client "$folder" KO_BACKEND="$backend"
    local pid=$!
    wait_for "$pid" "$folder/KOReport0.log" "first frame presented"
    stop "$pid" >/dev/null
  done
}

# The headless start-up to the first presented frame, medians of 5 runs (a
# single run on a shared machine says little); the goal is 50 ms of CPU.
headless_first_frame() {
  local runs
  runs=$(first_frame_runs headless 5)
  awk -v w="$(median "$runs" 1)" -v c="$(median "$runs" 2)" -v f="$(median "$runs" 3)" "$over_goal"'
    BEGIN {
    printf "  first frame headless (medians of 5, goal: CPU under 50 ms): %s ms wall, CPU %s ms%s, %s page faults\n", w, c,
           over(c, 50), f }'
}

# The SDL client's start-up to its first presented frame beside the minimal
# SDL program's, seven runs of each taken in turn; medians of wall and CPU
# time. One run of each goes first unmeasured, so that neither meets files
# and libraries the other has not read yet; and the pairs alternate which
# program starts first, so that neither always follows the other.
compare_with_minimal() {
  local minimal=$work/minimal-sdl
  if ! command -v sdl2-config >/dev/null ||
    ! c++ -O2 "$root/tools/footprint/MinimalSdlWindow.cpp" $(sdl2-config --cflags --libs) -o "$minimal"; then
    echo "  start-up beside a minimal SDL program: cannot build the minimal program"
    return 1
  fi
  local clientRuns="" minimalRuns="" run n
  # client_run N / minimal_run N: one start-up to the first frame, its
  # "WALL_MS CPU_MS FAULTS" line added to the runs unless N is 0.
  client_run() {
    local folder=$work/first-frame-$1
    rm -rf "$folder"
    mkdir -p "$folder/run"
    start=$(now_ms)
    run_client "$folder" KO_BACKEND=sdl
    local pid=$!
    run=$(wait_for "$pid" "$folder/KOReport0.log" "first frame presented") && [ "$1" != 0 ] &&
      clientRuns="$clientRuns$run\n"
    stop "$pid" >/dev/null
  }
  minimal_run() {
    local folder=$work/first-frame-$1-minimal
    mkdir -p "$folder"
    start=$(now_ms)
    (cd "$folder" && exec "$minimal") >"$folder/minimal.out" 2>&1 &
    local pid=$!
    run=$(wait_for "$pid" "$folder/minimal.out" "first frame presented") && [ "$1" != 0 ] &&
      minimalRuns="$minimalRuns$run\n"
    stop "$pid" >/dev/null
  }
  for n in 0 1 2 3 4 5 6 7; do
    if [ $((n % 2)) = 0 ]; then
      client_run $n
      minimal_run $n
    else
      minimal_run $n
      client_run $n
    fi
  done
  local cw cc mw mc
  cw=$(median "$clientRuns" 1)
  cc=$(median "$clientRuns" 2)
  mw=$(median "$minimalRuns" 1)
  mc=$(median "$minimalRuns" 2)
  awk -v cw="$cw" -v cc="$cc" -v mw="$mw" -v mc="$mc" 'BEGIN {
    printf "  first frame under SDL (medians of 7, goal: at most 1.5x the minimal program):\n"
    printf "    client  %5s ms wall, CPU %6s ms\n", cw, cc
    printf "    minimal %5s ms wall, CPU %6s ms\n", mw, mc
    if (mw > 0 && mc > 0)
      printf "    ratio   %5.2fx wall%s, %5.2fx CPU%s\n", cw / mw, (cw / mw > 1.5 ? " [OVER GOAL 1.5]" : ""), cc / mc,
             (cc / mc > 1.5 ? " [OVER GOAL 1.5]" : "") }'
}

echo "footprint of $client on $demo (idle window ${idle} s; goals: start-up < 100 ms, RSS < 64 MB, idle CPU < 1 %)"
# The machine's load beside the figures: a busy machine stretches the
# start-up's wall-clock time and the CPU a wake-up costs.
echo "  load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
mkdir -p "$work"
KO_BACKEND=headless measure headless
headless_first_frame
# At rest on every screen a player stops at, driven there against the
# loopback shard (the program beside the client: idle_screens).
idle_screens() {
  if [ -x "$root/$build/idle_screens" ]; then
    KO_IDLE_SECONDS=$idle "$root/$build/idle_screens" "$1" 2>/dev/null
  else
    echo "  $1: no idle_screens program in $build"
  fi
}
idle_screens headless

if command -v Xvfb >/dev/null; then
  display=$((100 + $$ % 400))
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 1 500); do
    [ -S "/tmp/.X11-unix/X$display" ] && break
    sleep 0.01
  done
  DISPLAY=":$display" KO_BACKEND=sdl measure sdl-xvfb
  DISPLAY=":$display" idle_screens sdl
  DISPLAY=":$display" compare_with_minimal
  kill -TERM "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  # Full screen on a display of today's shape and size.
  wide=$((display + 1))
  Xvfb ":$wide" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb-wide.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 1 500); do
    [ -S "/tmp/.X11-unix/X$wide" ] && break
    sleep 0.01
  done
  echo "  full screen on a 1920x1080 display:"
  DISPLAY=":$wide" KO_IDLE_FULLSCREEN=1 idle_screens sdl
  kill -TERM "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
else
  echo "  sdl-xvfb: Xvfb is not installed (tools/install-deps.sh)"
fi
