"""An import killed while it stores pairs: the table opens in the storage as
the trainer opens it, and every pair its header counts is there whole, the
pairs of the list in order. Killed while it waits for more of the list,
and killed at moments spread over a run of 65,535 pairs: 32 blocks of the
import, each written and then counted. Under the sanitizers, where every
run is many times slower, the list is 8 blocks and a part: the kills still
fall into blocks being written, counts being written and the wait between,
at a quarter of the time."""
import os
import signal
import subprocess
import time

from tool_helpers import BUILD, TOOL, records_of, run_tool

PROBE = os.path.join(BUILD, "tests", "table_probe")
BLOCK = 2048  # pairs per block of the import
SANITIZED = os.environ.get("NELVAS_SANITIZED") == "1"
PAIRS = 8 * BLOCK + 7 if SANITIZED else 65535


def list_lines(count):
    return [f"vorto{n},Wort {n},{n % 10},{(n // 10) % 10}\n".encode() for n in range(1, count + 1)]


def assert_whole_prefix(path, total):
    """The table opens, and its counted records are the first pairs of the list."""
    probe = subprocess.run([PROBE, "count", str(path)], capture_output=True, text=True, timeout=60)
    assert probe.returncode == 0 and "open\t0" in probe.stdout, probe.stdout + probe.stderr
    records = records_of(path)
    assert len(records) <= total
    data = open(path, "rb").read()
    assert len(data) >= 161 + 83 * len(records), "the header counts records that the file does not hold"
    # The trainer serves only a table whose count agrees with the records
    # before its end-of-file marker: the marker stands where they end. A
    # kill between a block's first deletion flag and its count leaves the
    # block whole behind the counted records, uncounted: every reader reads
    # the counted ones, and check names the others, which repair counts.
    counted_end = 161 + 83 * int.from_bytes(data[4:8], "little")
    if len(data) > counted_end and data[counted_end] == 0x20:
        code, out, _ = run_tool("check", path)
        assert code == 1 and "but the file holds" in out and "nelvas-table repair" in out, out
    else:
        assert len(data) == counted_end or data[counted_end] == 0x1A, "the trainer would refuse the table"
    assert all(data[161 + 83 * k] == 0x20 for k in range(len(records))), "a counted record flagged otherwise"
    for n, record in enumerate(records, start=1):
        assert record == (f"vorto{n}".encode(), f"Wort {n}".encode(), str(n % 10).encode(),
                          str((n // 10) % 10).encode()), f"record {n} of {len(records)}"
    return len(records)


def test_import_killed_while_waiting_for_its_list_stores_nothing(tmp_path):
    path = tmp_path / "vortoj.dbf"
    assert run_tool("new", path)[0] == 0
    before = open(path, "rb").read()
    process = subprocess.Popen([os.path.abspath(TOOL), "import", str(path), "-"], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        process.stdin.write(b"".join(list_lines(2 * BLOCK + 7)))
        process.stdin.flush()
        time.sleep(0.3)  # the import reads the whole list before it stores a pair
        process.send_signal(signal.SIGKILL)
    finally:
        process.wait(timeout=30)
        process.stdin.close()
    assert process.returncode == -signal.SIGKILL
    assert open(path, "rb").read() == before
    assert assert_whole_prefix(path, 0) == 0


def test_import_killed_at_any_moment_leaves_whole_pairs(tmp_path):
    listing = tmp_path / "vortoj.csv"
    listing.write_bytes(b"".join(list_lines(PAIRS)))
    path = tmp_path / "vortoj.dbf"
    started = time.perf_counter()
    assert run_tool("new", path)[0] == 0
    assert run_tool("import", path, listing)[0] == 0
    whole_run = time.perf_counter() - started
    landed = set()
    for step in range(24):
        path.unlink()
        assert run_tool("new", path)[0] == 0
        process = subprocess.Popen([os.path.abspath(TOOL), "import", str(path), str(listing)],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(whole_run * step / 20)
        process.send_signal(signal.SIGKILL)
        process.wait(timeout=30)
        landed.add(assert_whole_prefix(path, PAIRS))
    # Not a condition of the test (the moments depend on the machine's load),
    # but the cases show what they covered when the test fails.
    print(f"counted records after the kills: {sorted(landed)}")
