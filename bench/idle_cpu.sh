#!/usr/bin/env bash
# Idle CPU of the real program: the share of one core that all its threads (Mesa's drawing threads among them)
# use while it sits on a screen with nothing playing and no input, read from /proc/<pid>/stat.
#
#   bench/idle_cpu.sh [program folder] [seconds]
#
# The program folder defaults to build-run/Pulsemill (what scripts/run builds); it is copied, so each run starts
# as a first run: the demo song loads. Each screen (the main menu, then the track screen) gets a fresh start,
# a few seconds to settle, then the measured stretch. Under Xvfb when xvfb-run is there (IDLE_CPU_DISPLAY=offscreen
# picks SDL's offscreen driver instead).
set -euo pipefail
cd "$(dirname "$0")/.."
program="${1:-build-run/Pulsemill}"
seconds="${2:-20}"
settle=5
[ -x "$program/pulsemill" ] || { echo "no program in $program (scripts/run builds it)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ticks="$(getconf CLK_TCK)"

display="${IDLE_CPU_DISPLAY:-x11}"
if [ "$display" = x11 ] && ! command -v xvfb-run >/dev/null; then
  display=offscreen
fi

# The registry file that starts the program on the main menu (1) or the track screen (0).
write_registry() {
  printf 'Pulsemill Registry 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norwick\\Pulsemill Demo\\7]\n' > "$1"
  printf '"Display Main Menu On Start"=dword:%08x\n' "$2" >> "$1"
}

cpu_ticks() {
  awk '{print $14 + $15}' "/proc/$1/stat"
}

measure() {
  local name="$1" menu="$2"
  local run="$work/$name"
  mkdir -p "$run"
  cp -r "$program" "$run/Pulsemill"
  write_registry "$run/registry" "$menu"
  local -a env=(SDL_AUDIODRIVER=dummy "PULSEMILL_REGISTRY=$run/registry" "HOME=$run")
  if [ "$display" = x11 ]; then
    env "${env[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" "$run/Pulsemill/pulsemill" >"$run/out" 2>&1 &
  else
    env "${env[@]}" SDL_VIDEODRIVER=offscreen "$run/Pulsemill/pulsemill" >"$run/out" 2>&1 &
  fi
  local launcher=$!
  local pid=""
  for _ in $(seq 1 600); do
    pid="$(pgrep -n -f "^$run/Pulsemill/pulsemill" || true)"
    [ -n "$pid" ] && grep -qs "First frame drawn" "$run/Pulsemill/bin/debuglog.txt" && break
    sleep 0.1
  done
  if [ -z "$pid" ]; then
    echo "$name: the program did not start" >&2
    kill "$launcher" 2>/dev/null || true
    return 1
  fi
  sleep "$settle"
  local before after
  before="$(cpu_ticks "$pid")"
  sleep "$seconds"
  after="$(cpu_ticks "$pid")"
  local threads
  threads="$(ls "/proc/$pid/task" | wc -l)"
  kill "$pid" 2>/dev/null || true
  wait "$launcher" 2>/dev/null || true
  awk -v n="$name" -v d="$display" -v b="$before" -v a="$after" -v t="$ticks" -v s="$seconds" -v th="$threads" \
    'BEGIN { printf "%-13s %-9s %6.1f%% of one core over %d s (%d threads)\n", n, d, (a - b) * 100 / t / s, s, th }'
}

measure main-menu 1
measure track-screen 0
