#!/bin/sh
# Shows the sanitizer reports in LOG_DIR and fails when there is any.
#
#   sh tests/sanitizer_reports.sh LOG_DIR
#
# One message is no report: LeakSanitizer's "Unable to get registers from
# thread N" says that it could not stop a thread that was ending while the
# process exited, so it looked for no leak there. It comes now and then on
# a loaded machine, from no fault of the program; it is named and passed
# over. Every other line fails the run.
set -u
logs=$1
found=0
for f in "$logs"/*; do
  [ -f "$f" ] || continue
  if grep -qv 'Unable to get registers from thread' "$f"; then
    echo "== $f"
    cat "$f"
    found=1
  else
    echo "LeakSanitizer could not look at one process (it ended a thread while exiting): $(cat "$f")"
  fi
done
if [ "$found" = 1 ]; then
  echo "sanitizer reports: see above" >&2
  exit 1
fi
exit 0
