#!/bin/bash
# The whole duoscope process on a headless autoplay run that writes a
# screenshot: wall time and peak resident memory, each case three times,
# pinned to one core.
#
#   bench/program.sh [DUOSCOPE] [LEVEL]
#
# DUOSCOPE defaults to build/release/src/app/duoscope, LEVEL to the
# lighthouse. CORE picks the core (default 0), RUNS the repeats (default 3),
# SIZES the screen sizes (default "1080x2340 8192x8192"). When the release
# build has bench/driver_floor, each size also shows the GL driver alone: a
# context and one colour + depth target of that size, cleared, one pixel read.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/src/app/duoscope}
level=${2:-content/levels/lighthouse.level.json}
core=${CORE:-0}
runs=${RUNS:-3}
sizes=${SIZES:-1080x2340 8192x8192}
[[ -x $program ]] || { echo "bench/program.sh: no program at $program (build the release preset first)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "bench/program.sh: needs /usr/bin/time (Debian's time package)" >&2; exit 2; }
floor=$(dirname "$program")/../../bench/driver_floor
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "$program run $level --autoplay --screenshot, core $core, $runs runs"
# The middle of a case's peaks, in MB.
median() { printf "%s\n" "$@" | sort -n | awk '{ v[NR] = $1 } END { print int(v[int((NR + 1) / 2)] / 1024) }'; }

for size in $sizes; do
  line="$size:"
  peaks=()
  for ((i = 0; i < runs; ++i)); do
    taskset -c "$core" /usr/bin/time -f "%e %M" -o "$out/time" \
      "$program" run "$level" --autoplay --size "$size" --screenshot "$out/shot.png" > /dev/null
    read -r seconds kilobytes < "$out/time"
    peaks+=("$kilobytes")
    line+=$(printf "  %.2f s %d MB" "$seconds" $((kilobytes / 1024)))
  done
  echo "$line"
  [[ -x $floor ]] || continue
  line="  driver alone:"
  floors=()
  for ((i = 0; i < runs; ++i)); do
    taskset -c "$core" /usr/bin/time -f "%e %M" -o "$out/time" "$floor" "${size%x*}" "${size#*x}" > /dev/null
    read -r seconds kilobytes < "$out/time"
    floors+=("$kilobytes")
    line+=$(printf "  %.2f s %d MB" "$seconds" $((kilobytes / 1024)))
  done
  echo "$line"
  # The program's own share: what its peak adds to the driver's, middle runs of each. A
  # screen over 4096 x 4096 is drawn in bands, never whole as the driver's target is.
  if (( ${size%x*} * ${size#*x} <= 4096 * 4096 )); then
    echo "  program above the driver: $(($(median "${peaks[@]}") - $(median "${floors[@]}"))) MB"
  fi
done
