#!/usr/bin/env bash
# Builds the benchmarks in release mode (build-release/), runs them all inside one
# private Xvfb, and prints one table of the game against its bare baselines, with the
# machine it ran on. Each program's full output is kept in build-release/bench-results/.
# Usage: scripts/bench.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --bench
jobs=$(nproc 2>/dev/null || echo 2)
build="$root/build-release"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$jobs" --target benches >/dev/null
bin="$build/bin"
out="$build/bench-results"
rm -rf "$out"
mkdir -p "$out"

# Inside the Xvfb: every benchmark, its JSON report into $out. The step and frame
# comparisons repeat five times and report the medians.
run_all() {
  local repeat=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
  for name in game_step frame_draw mixer startup; do
    local extra=()
    case $name in game_step|frame_draw) extra=("${repeat[@]}") ;; esac
    echo "running bench_$name"
    "$bin/bench_$name" "${extra[@]}" --benchmark_out="$out/$name.json" \
      --benchmark_out_format=json >"$out/$name.txt" 2>&1 ||
      { tail -5 "$out/$name.txt" >&2; echo "bench_$name failed: $out/$name.txt" >&2; return 1; }
  done
}
export -f run_all
export bin out
"$root/tests/harness/with-xvfb" bash -c run_all

cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')
renderer=$(grep -h -m1 '"label"' "$out/frame_draw.json" | sed 's/.*"label": "\(.*\)",*/\1/')
echo
echo "Machine: $jobs cores, $cpu; $renderer under Xvfb; $(date -u '+%Y-%m-%d')"
echo
# Each report lists its runs with their counters, one per line; the medians of repeated
# runs are named <run>_median.
awk '
  # One row for run k: its game and bare times (counters g and b, shown in unit after
  # dividing by scale) and its ratio against goal; without a goal the ratio is the share
  # of one audio buffer. A run that failed or was skipped has no counters.
  function row(k, measure, g, b, scale, unit, goal,   game, bare, shown, met, r) {
    if (!((k, g) in value)) {
      printf "| %-42s | %10s | %10s | %6s | %6s | %-3s |\n", measure, "failed", "", "",
             goal == "" ? "" : "<= " goal, goal == "" ? "" : "NO"
      return
    }
    game = sprintf("%.1f %s", value[k, g] / scale, unit)
    if (goal == "") {
      bare = "5805.0 us"
      shown = sprintf("%.2f %%", value[k, "buffer_pct"])
    } else {
      bare = sprintf("%.1f %s", value[k, b] / scale, unit)
      r = value[k, "ratio"]
      shown = sprintf("%.3f", r)
      met = r <= goal + 0 ? "yes" : "NO"
    }
    printf "| %-42s | %10s | %10s | %6s | %6s | %-3s |\n", measure, game, bare, shown,
           goal == "" ? "" : "<= " goal, met
  }
  /"name":/ { name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name) }
  /"(game_us|bare_us|game_ms|bare_ms|ratio|mix_us|buffer_pct)":/ {
    key = $1; gsub(/[":]/, "", key); v = $2; sub(/,/, "", v); value[name, key] = v + 0
  }
  END {
    printf "| %-42s | %10s | %10s | %6s | %6s | %-3s |\n", "measure", "game", "bare", "ratio",
           "goal", "met"
    print "|--------------------------------------------|------------|------------|--------|--------|-----|"
    for (n = 100; n <= 1000; n *= 10)
      row("BM_GameStep/" n "_median", "game step, " n " bullets vs bare Chipmunk",
          "game_us", "bare_us", 1, "us", "1.3")
    for (n = 100; n <= 1000; n *= 10)
      row("BM_FrameDraw/" n "_median", "frame, " n " bullets + text vs bare draw",
          "game_us", "bare_us", 1000, "ms", "1.3")
    for (v = 16; v <= 64; v *= 4)
      row("BM_MixBuffer/" v, "mixer, " v " voices, share of one buffer", "mix_us", "", 1,
          "us", "")
    row("BM_Startup/iterations:15", "start-up to first frame vs bare window", "game_ms",
        "bare_ms", 1, "ms", "1.5")
  }
' "$out/game_step.json" "$out/frame_draw.json" "$out/mixer.json" "$out/startup.json"
