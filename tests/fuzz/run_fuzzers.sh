#!/bin/sh
# Runs every fuzz target built in BUILD_DIR for SECONDS seconds, all at once,
# and prints the executions each reached (also kept in
# BUILD_DIR/fuzz-executions.txt). Fails when a target found a crash, a
# sanitizer report or a broken check; the input that did it is kept as
# BUILD_DIR/artifacts/<target>-crash-... and the target's log is shown.
#
#   sh tests/fuzz/run_fuzzers.sh BUILD_DIR SECONDS
#
# Each target starts from its own seeds in tests/fuzz/corpus/<name>/ (the
# table target also from the peer tables beside the repository, when they
# are there) and from what earlier runs kept in BUILD_DIR/corpus/<name>/.
set -u
build=$(cd "$1" && pwd)  # absolute: the targets that work in a scratch directory write their crashes here too
seconds=$2
source=$(cd "$(dirname "$0")/../.." && pwd)
peer_tables="$source/../shared/peer-tables"
mkdir -p "$build/artifacts" "$build/logs"
summary="$build/fuzz-executions.txt"
: >"$summary"

# The longest input a target makes. A table's header, descriptors and first
# records fit in 16 KiB; larger seeds are cut there, and what their headers
# count beyond the cut is read short, as from a damaged file.
max_len_of() {
  case "$1" in table | package) echo 16384 ;; *) echo 4096 ;; esac
}

seeds_of() {
  seeds="$source/tests/fuzz/corpus/$1"
  if [ "$1" = table ] && [ -d "$peer_tables" ]; then seeds="$seeds $peer_tables"; fi
  echo "$seeds"
}

# Scratch files of the targets, in memory when the machine has a place for it.
scratch_base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_base=/dev/shm
NELVAS_FUZZ_SCRATCH=$(mktemp -d "$scratch_base/nelvas-fuzz-XXXXXX")
export NELVAS_FUZZ_SCRATCH
trap 'rm -rf "$NELVAS_FUZZ_SCRATCH"' EXIT

pids=""
for target in "$build"/fuzz_*; do
  [ -x "$target" ] || continue
  name=${target##*/fuzz_}
  mkdir -p "$build/corpus/$name"
  # shellcheck disable=SC2046
  "$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_len_of "$name")" -artifact_prefix="$build/artifacts/$name-" \
    "$build/corpus/$name" $(seeds_of "$name") >"$build/logs/$name.log" 2>&1 &
  pids="$pids $!:$name"
done

# A build without targets would pass having fuzzed nothing.
if [ -z "$pids" ]; then
  echo "no fuzz target in $build: build them first (make test builds them in the sanitized build)" >&2
  exit 1
fi

failed=0
for entry in $pids; do
  pid=${entry%%:*}
  name=${entry#*:}
  if wait "$pid"; then
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$name.log")
    echo "fuzz_$name: ${executions:-?} executions in $seconds s" | tee -a "$summary"
  else
    failed=1
    echo "fuzz_$name FAILED; its log ($build/logs/$name.log) ends:" >&2
    tail -n 60 "$build/logs/$name.log" >&2
  fi
done
exit $failed
