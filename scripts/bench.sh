#!/usr/bin/env bash
# Builds the benchmarks in release mode (build-release/), runs them all inside one
# private Xvfb, and prints one table of the game against its bare baselines, with the
# machine it ran on. Each program's full output is kept in build-release/bench-results/.
# Usage: scripts/bench.sh
# VELL_BENCH_LEVELS=stairs,crawl-1500/i scripts/bench.sh plays only the heavy levels whose
# names hold one of those pieces in the worst-level row (and the floors they are set
# against).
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

# Inside the Xvfb: every benchmark, its JSON report into $out (the dense match starts
# an Xvfb of its own, through the end-to-end harness). The step, frame and mixer
# comparisons repeat five times and report the medians.
run_all() {
  local repeat=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
  for name in game_step frame_draw mixer startup level_load dense_match; do
    local extra=()
    case $name in game_step|frame_draw|mixer) extra=("${repeat[@]}") ;; esac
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
  # dividing by scale), the overhead game - bare (the median of the differences of the
  # repeated runs where they report one, so that it agrees with the ratio), the ratio
  # against goal, and how the
  # game time grew from the row before (the previous run of the same measure, prev,
  # whose size was times smaller). A run that failed or was skipped has no counters and
  # fails its row; so does a frame whose read-back image differs from the bare one.
  function row(k, measure, g, b, scale, unit, goal, prev, times,
               game, bare, over, r, met, grow) {
    if (!((k, g) in value) || !((k, b) in value)) {
      printf "| %-45s | %10s | %10s | %10s | %6s | %8s | %-3s | %14s |\n", measure,
             "failed", "", "", "", "<= " goal, "NO", ""
      return
    }
    if ((k, "differing_pixels") in value && value[k, "differing_pixels"] != 0) {
      printf "| %-45s | %10s | %10s | %10s | %6s | %8s | %-3s | %14s |\n", measure,
             sprintf("%d px", value[k, "differing_pixels"]), "differ", "", "", "<= " goal,
             "NO", ""
      return
    }
    game = value[k, g] / scale
    bare = value[k, b] / scale
    over = (k, "overhead_us") in value ? value[k, "overhead_us"] / scale : game - bare
    r = value[k, "ratio"]
    met = r <= goal + 0 ? "yes" : "NO"
    grow = ""
    if (prev != "" && ((prev, g) in value))
      grow = sprintf("x%g: x%.2f", times, value[k, g] / value[prev, g])
    printf "| %-45s | %10s | %10s | %10s | %6.3f | %8s | %-3s | %14s |\n", measure,
           sprintf("%.1f %s", game, unit), sprintf("%.1f %s", bare, unit),
           sprintf("%+.1f %s", over, unit), r, "<= " goal, met, grow
  }
  /"name":/ { name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name) }
  # The level loads, in the order they ran.
  /"name":/ && name ~ /^BM_LevelLoad\// && !(name in is_load) { is_load[name] = 1; loads[++nl_load] = name }
  # The worst-level run names its levels in its label, in order, by spaces.
  /"label":/ { l = $0; sub(/.*"label": "/, "", l); sub(/",?[ \t]*$/, "", l); label[name] = l }
  /"(game_us|bare_us|game_ms|bare_ms|ratio|overhead_us|differing_pixels)":/ ||
  /"(cap_fps|bullet_cap|(fps|of_cap|goal)_[0-9]+|share_[a-z]+)":/ ||
  /"(worst_fps|worst_of_cap|worst_level|goal|levels|refused|worst_cpu_ms|cpu_goal_ms)":/ ||
  /"worst_pairs":/ || /"(fps|cpu_ms|refused|live|rss_kb|pairs|square_pairs)_L[0-9]+":/ ||
  /"(floor|cpu_ratio|fps_ratio|over_ms)_L[0-9]+":/ || /"(boxes_[a-z_]+|cores)":/ ||
  /"(load_ms|floor_ms|over_ms|accepted|sep_entries|visits|reach_visits|reach_seps)":/ ||
  /"(first_contacts|contacts|built|steps|work)":/ {
    key = $1; gsub(/[":]/, "", key); v = $2; sub(/,/, "", v); value[name, key] = v + 0
  }
  END {
    printf "| %-45s | %10s | %10s | %10s | %6s | %8s | %-3s | %14s |\n", "measure", "game",
           "bare", "overhead", "ratio", "goal", "met", "growth"
    print "|-----------------------------------------------|------------|------------|------------|--------|----------|-----|----------------|"
    split("100 1000 1500", bullets, " ")
    for (i = 1; i <= 3; i++) {
      k = "BM_GameStep/" bullets[i] "_median"
      row(k, "game step, " bullets[i] " bullets", "game_us", "bare_us", 1, "us", "1.15",
          i > 1 ? "BM_GameStep/" bullets[i - 1] "_median" : "", bullets[i] / bullets[i - 1])
    }
    row("BM_GameStepIndex/1000_median", "game step on hash vs tree, 1000 bullets",
        "game_us", "bare_us", 1, "us", "1.0", "", 1)
    for (i = 1; i <= 3; i++) {
      k = "BM_FrameCompose/" bullets[i] "_median"
      row(k, "frame CPU side, " bullets[i] " bullets + text", "game_us", "bare_us", 1, "us",
          "1.3", i > 1 ? "BM_FrameCompose/" bullets[i - 1] "_median" : "",
          bullets[i] / bullets[i - 1])
    }
    for (i = 1; i <= 3; i++) {
      k = "BM_FrameDraw/" bullets[i] "_median"
      row(k, "whole frame, " bullets[i] " bullets + text", "game_us", "bare_us", 1000, "ms",
          "1.3", i > 1 ? "BM_FrameDraw/" bullets[i - 1] "_median" : "",
          bullets[i] / bullets[i - 1])
    }
    split("square slide flutter noise", kinds, " ")
    for (c = 0; c < 4; c++)
      for (v = 16; v <= 1024; v *= 4) {
        k = "BM_MixBuffer/" c "/" v "_median"
        row(k, "mixer, " v " " kinds[c + 1] " voices", "game_us", "bare_us", 1, "us", "1.5",
            v > 16 ? "BM_MixBuffer/" c "/" v / 4 "_median" : "", 4)
      }
    row("BM_Startup/iterations:15", "start-up to first frame", "game_ms", "bare_ms", 1, "ms",
        "1.5", "", 1)
    # The dense match: frames per second against the loop cap, at least goal of it, at
    # each live count measured, the bullet cap last.
    k = "BM_DenseMatch/iterations:1"
    cap = (k, "bullet_cap") in value ? value[k, "bullet_cap"] : 1500
    split("200 500 1000 " cap, counts, " ")
    for (i = 1; i <= 4; i++) {
      n = counts[i]
      measure = "dense match, " n (i == 4 ? " (cap)" : " bullets") ", fps of cap"
      if ((k, "fps_" n) in value) {
        met = value[k, "of_cap_" n] >= value[k, "goal_" n] ? "yes" : "NO"
        printf "| %-45s | %10s | %10s | %10s | %6.3f | %8s | %-3s | %14s |\n", measure,
               sprintf("%.1f fps", value[k, "fps_" n]), sprintf("%.1f fps", value[k, "cap_fps"]),
               "", value[k, "of_cap_" n], sprintf(">= %.2f", value[k, "goal_" n]), met, ""
      } else {
        printf "| %-45s | %10s | %10s | %10s | %6s | %8s | %-3s | %14s |\n", measure,
               "failed", "", "", "", "", "NO", ""
      }
    }
    # The worst of the heavy levels the game takes, against the loop cap.
    w = "BM_WorstLevel/iterations:1"
    measure = "worst accepted level, fps of cap"
    if ((w, "worst_fps") in value) {
      met = value[w, "worst_of_cap"] >= value[w, "goal"] ? "yes" : "NO"
      printf "| %-45s | %10s | %10s | %10s | %6.3f | %8s | %-3s | %14s |\n", measure,
             sprintf("%.1f fps", value[w, "worst_fps"]), sprintf("%.1f fps", value[w, "cap_fps"]),
             "", value[w, "worst_of_cap"], sprintf(">= %.2f", value[w, "goal"]), met, ""
    } else {
      printf "| %-45s | %10s | %10s | %10s | %6s | %8s | %-3s | %14s |\n", measure,
             "failed", "", "", "", "", "NO", ""
    }
    # And the most CPU time the main thread spent a frame on any of them, against the
    # frame period of the loop: a busy machine lowers fps but leaves this as it is.
    measure = "worst accepted level, main-thread CPU a frame"
    if ((w, "worst_cpu_ms") in value) {
      met = value[w, "worst_cpu_ms"] <= value[w, "cpu_goal_ms"] ? "yes" : "NO"
      printf "| %-45s | %10s | %10s | %10s | %6.3f | %8s | %-3s | %14s |\n", measure,
             sprintf("%.1f ms", value[w, "worst_cpu_ms"]),
             sprintf("%.1f ms", value[w, "cpu_goal_ms"]), "",
             value[w, "worst_cpu_ms"] / value[w, "cpu_goal_ms"],
             sprintf("<= %g ms", value[w, "cpu_goal_ms"]), met, ""
    } else {
      printf "| %-45s | %10s | %10s | %10s | %6s | %8s | %-3s | %14s |\n", measure,
             "failed", "", "", "", "", "NO", ""
    }
    # The levels of many moving boxes against the first arena with the same shots, played
    # as long in the same run: the highest CPU ratio, and the lowest fps beside its floor
    # (the fps goal is of the cap, as above).
    if ((w, "boxes_cpu_ratio") in value) {
      r = value[w, "boxes_cpu_ratio"]
      printf "| %-45s | %10s | %10s | %10s | %6.3f | %8s | %-3s | %14s |\n",
             "moving boxes vs level 0, CPU a frame", sprintf("%.2f ms", value[w, "boxes_cpu_ms"]),
             sprintf("%.2f ms", value[w, "boxes_floor_cpu_ms"]),
             sprintf("%+.2f ms", value[w, "boxes_cpu_ms"] - value[w, "boxes_floor_cpu_ms"]), r,
             "<= " value[w, "boxes_cpu_goal"], (r <= value[w, "boxes_cpu_goal"]) ? "yes" : "NO", ""
    }
    if ((w, "boxes_fps") in value) {
      of_cap = value[w, "boxes_fps"] / value[w, "cap_fps"]
      printf "| %-45s | %10s | %10s | %10s | %6.3f | %8s | %-3s | %14s |\n",
             "moving boxes vs level 0, fps (goal of cap)", sprintf("%.1f fps", value[w, "boxes_fps"]),
             sprintf("%.1f fps", value[w, "boxes_floor_fps"]), "",
             value[w, "boxes_fps"] / value[w, "boxes_floor_fps"], sprintf(">= %.2f", value[w, "goal"]),
             (of_cap >= value[w, "goal"]) ? "yes" : "NO", sprintf("%.3f of cap", of_cap)
    }
    # Each load against that of level 0, timed in turns with it: no goal of its own.
    for (i = 1; i <= nl_load; i++) {
      k = loads[i]
      n = k; sub(/^BM_LevelLoad\//, "", n); sub(/\/iterations:.*/, "", n)
      if (!((k, "load_ms") in value)) {
        printf "| %-45s | %10s | %10s | %10s | %6s | %8s | %-3s | %14s |\n", "level load, " n,
               "failed", "", "", "", "", "NO", ""
        continue
      }
      printf "| %-45s | %10s | %10s | %10s | %6.1f | %8s | %-3s | %14s |\n", "level load, " n,
             sprintf("%.1f ms", value[k, "load_ms"]), sprintf("%.2f ms", value[k, "floor_ms"]),
             sprintf("%+.1f ms", value[k, "over_ms"]), value[k, "ratio"], "", "", ""
    }
    if ((w, "cpu_goal_ms") in value)
      printf "\nThe CPU goal of %g ms a frame is the loop'"'"'s frame period, on this machine: %d cores, %s\n",
             value[w, "cpu_goal_ms"], value[w, "cores"], machine
    nl = split(label[w], names, " ")
    if ((w, "worst_level") in value && value[w, "worst_level"] >= 0)
      printf "\nWorst accepted level: number %d of the %d heavy levels%s (%d refused)\n",
             value[w, "worst_level"] + 1, value[w, "levels"],
             value[w, "worst_level"] + 1 <= nl ? ", " names[value[w, "worst_level"] + 1] : "",
             value[w, "refused"]
    for (i = 0; ((w, "refused_L" i) in value); i++) {
      if (value[w, "refused_L" i])
        printf "  %2d %-28s refused\n", i + 1, names[i + 1]
      else
        printf "  %2d %-28s accepted %5.1f fps %6.3f of cap %6.2f ms CPU a frame, %+d kB%s%s\n",
               i + 1, names[i + 1], value[w, "fps_L" i], value[w, "fps_L" i] / value[w, "cap_fps"],
               value[w, "cpu_ms_L" i], value[w, "rss_kb_L" i],
               ((w, "live_L" i) in value) ? sprintf(", %d live squares at most",
                                                    value[w, "live_L" i]) : "",
               ((w, "pairs_L" i) in value) ? sprintf(", %d pairs in contact a step solved at most" \
                                                             " (%d holding a square)",
                                                     value[w, "pairs_L" i],
                                                     value[w, "square_pairs_L" i]) : ""
      if ((w, "cpu_ratio_L" i) in value)
        printf "     against %s: %.3f of its CPU a frame (%+.2f ms), %.3f of its fps\n",
               names[value[w, "floor_L" i] + 1], value[w, "cpu_ratio_L" i],
               value[w, "over_ms_L" i], value[w, "fps_ratio_L" i]
    }
    if (nl_load) print "\nLevel loads (load_svg, median of 7 in turns with level 0), what the rules read:"
    for (i = 1; i <= nl_load; i++) {
      k = loads[i]
      if (!((k, "load_ms") in value)) continue
      printf "  %s\n     sep_entries %d, visits %d, reach_visits %d, reach_seps %d, " \
             "first_contacts %d, contacts %d, built %d, steps %d, work %d\n", label[k],
             value[k, "sep_entries"], value[k, "visits"], value[k, "reach_visits"],
             value[k, "reach_seps"], value[k, "first_contacts"], value[k, "contacts"],
             value[k, "built"], value[k, "steps"], value[k, "work"]
    }
    if ((w, "worst_pairs") in value)
      printf "Most pairs in contact any physics step solved, in the levels played long: %d\n",
             value[w, "worst_pairs"]
    if ((k, "share_chipmunk") in value)
      printf "\nDense match, main thread (perf): Chipmunk %.0f%%, Mesa %.0f%%, the game %.0f%%, " \
             "kernel %.0f%%, C libraries %.0f%%, other %.0f%%\n",
             100 * value[k, "share_chipmunk"], 100 * value[k, "share_mesa"],
             100 * value[k, "share_ours"], 100 * value[k, "share_kernel"],
             100 * value[k, "share_libc"], 100 * value[k, "share_other"]
  }
' machine="$cpu" "$out/game_step.json" "$out/frame_draw.json" "$out/mixer.json" \
  "$out/startup.json" "$out/level_load.json" "$out/dense_match.json"
