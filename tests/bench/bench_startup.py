#!/usr/bin/python3
"""Start-up of the trainer on a 65,535-record table, next to python3-dbfread.

Usage: /usr/bin/python3 tests/bench/bench_startup.py BUILD_DIR

Each nelvas run is a whole process in a pseudo-terminal, timed from launch
until the greeting's key prompt is on screen (the table is then opened and
every record counted). Each peer run is a whole python3 process that reads
every record of the same file with dbfread. Both alternate, several runs
each; the medians and their ratio are printed. Goal: the greeting complete
at least 5 times sooner than dbfread finishes its read.
"""

import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
from word_tables import write_bench_table  # noqa: E402

RECORDS = 65535
RUNS = 11
GOAL = 5.0
PROMPT = b"Presu ian klavon"
PYTHON = "/usr/bin/python3"


def time_trainer(nelvas, table, workdir):
    """Seconds from launch until the key prompt has been written."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = dict(os.environ, TERM="xterm")
    start = time.perf_counter()
    proc = subprocess.Popen([nelvas, table], stdin=slave, stdout=slave, stderr=slave,
                            cwd=workdir, env=env, start_new_session=True)
    os.close(slave)
    seen = b""
    elapsed = None
    deadline = start + 30
    while elapsed is None and time.perf_counter() < deadline:
        ready, _, _ = select.select([master], [], [], 1)
        if not ready:
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
        if PROMPT in seen[-len(chunk) - len(PROMPT):]:
            elapsed = time.perf_counter() - start
    proc.send_signal(signal.SIGTERM)
    try:
        while select.select([master], [], [], 2)[0] and os.read(master, 65536):
            pass
    except OSError:
        pass
    proc.wait(timeout=10)
    os.close(master)
    if elapsed is None:
        sys.exit("bench_startup: the key prompt never appeared")
    return elapsed


def time_dbfread(table):
    start = time.perf_counter()
    subprocess.run([PYTHON, "-c", "import sys, dbfread\n"
                    "n = sum(1 for _ in dbfread.DBF(sys.argv[1], load=False))\n"
                    "assert n == %d, n\n" % RECORDS, table], check=True)
    return time.perf_counter() - start


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    nelvas = os.path.abspath(os.path.join(sys.argv[1], "nelvas"))
    with tempfile.TemporaryDirectory(prefix="nelvas-bench-") as workdir:
        table = os.path.join(workdir, "granda.dbf")
        write_bench_table(table, RECORDS)
        trainer, peer = [], []
        for _ in range(RUNS):
            trainer.append(time_trainer(nelvas, table, workdir))
            peer.append(time_dbfread(table))
    trainer_ms = statistics.median(trainer) * 1000
    peer_ms = statistics.median(peer) * 1000
    ratio = peer_ms / trainer_ms
    print("start-up to the greeting's key prompt, %d records, median of %d runs" % (RECORDS, RUNS))
    print("  nelvas   %8.1f ms" % trainer_ms)
    print("  dbfread  %8.1f ms  (python3 reading every record)" % peer_ms)
    print("  ratio    %8.1fx  (goal: at least %.0fx)" % (ratio, GOAL))


if __name__ == "__main__":
    main()
