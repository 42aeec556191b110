#!/bin/sh
# Runs every benchmark, also after one failed or missed a goal, and ends
# with one summary: each benchmark's "goals missed:" line, then the goals
# missed across all of them. Exits 1 when a benchmark missed a goal or
# could not run.
#
# Usage: sh tests/bench/run_benchmarks.sh BUILD_DIR PYTHON
build=$1
python=$2
here=$(dirname "$0")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
summary="$scratch/summary"
: >"$summary"
status=0

# Runs one benchmark ($1 its name, the rest its command), showing its output
# as it comes, and adds its line to the summary.
run_benchmark() {
  name=$1
  shift
  echo "== $name"
  { "$@" 2>&1; echo $? >"$scratch/exit"; } | tee "$scratch/output"
  code=$(cat "$scratch/exit")
  missed=$(sed -n 's/^goals missed: //p' "$scratch/output" | tail -n 1)
  if [ -z "$missed" ]; then
    missed="(it could not run: exit $code)"
  elif [ "$code" -ne 0 ] && [ "$missed" = none ]; then
    missed="(it failed: exit $code)"
  fi
  [ "$code" -eq 0 ] || status=1
  echo "$name: $missed" >>"$summary"
}

for program in "$build"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] && run_benchmark "$(basename "$program")" "$program"
done
for script in "$here"/bench_*.py; do
  [ -f "$script" ] && run_benchmark "$(basename "$script")" "$python" "$script" "$build"
done

echo "== goals missed, by benchmark"
sed 's/^/  /' "$summary"
all=$(grep -v ': none$' "$summary" | tr '\n' ';' | sed 's/;$//; s/;/; /g')
echo "goals missed in all benchmarks: ${all:-none}"
exit $status
