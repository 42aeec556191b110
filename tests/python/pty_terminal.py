"""Runs a program in a pseudo-terminal and shows what a user's terminal shows.

The end-to-end tests start a built program (the trainer, or the console
demo) with PtyTerminal. Everything it writes is rendered by a pyte screen,
so a test reads the screen as a learner sees it: text row by row, the
colours and blinking of cells, the cursor, the bells. Keys are sent as the
bytes a terminal sends for them (see the KEY_* constants).

    with PtyTerminal([built_program("nelvas"), "words.dbf"], cwd=tmp) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send(b"x")
        term.wait_for(lambda t: t.line(23).startswith("8) FINU"))
        assert term.row_colours(24)[:20] == "b" * 20
        term.send(b"8")
        assert term.wait_exit() == 0

Rows and columns are 1-based, as on the trainer's screen: row 1 is the top
line, column 1 the left edge. Colours are PC text attributes: bits 0-3 the
text colour (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
7 light grey, 8-15 their bright forms), bits 4-6 the background, bit 7
blink; 0x07 is normal text, 0x70 a word set apart, 0x87 the key prompt.

Run with Debian's /usr/bin/python3, which has python3-pyte.
"""

import collections
import fcntl
import os
import resource
import select
import signal
import struct
import subprocess
import termios
import time

import pyte

DEFAULT_COLUMNS = 80
DEFAULT_ROWS = 25

# The bytes a terminal (xterm and its kind) sends for keys.
KEY_ENTER = b"\r"
KEY_BACKSPACE = b"\x7f"
KEY_ESC = b"\x1b"
KEY_CTRL_C = b"\x03"
KEY_UP = b"\x1b[A"
KEY_DOWN = b"\x1b[B"
KEY_RIGHT = b"\x1b[C"
KEY_LEFT = b"\x1b[D"
KEY_HOME = b"\x1b[H"
KEY_END = b"\x1b[F"
KEY_INSERT = b"\x1b[2~"
KEY_DELETE = b"\x1b[3~"
KEY_PAGE_UP = b"\x1b[5~"
KEY_PAGE_DOWN = b"\x1b[6~"
KEY_F = {1: b"\x1bOP", 2: b"\x1bOQ", 3: b"\x1bOR", 4: b"\x1bOS", 5: b"\x1b[15~",
         6: b"\x1b[17~", 7: b"\x1b[18~", 8: b"\x1b[19~", 9: b"\x1b[20~",
         10: b"\x1b[21~", 11: b"\x1b[23~", 12: b"\x1b[24~"}

# ANSI colour names as pyte gives them, in ANSI order, and the PC colour
# that each one shows.
_ANSI_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
_PC_OF_ANSI = {"black": 0, "blue": 1, "green": 2, "cyan": 3, "red": 4,
               "magenta": 5, "brown": 6, "white": 7}

# A rendered cell: pyte's character fields plus blink, which pyte drops.
Cell = collections.namedtuple(
    "Cell", ["data", "fg", "bg", "bold", "italics", "underscore",
             "strikethrough", "reverse", "blink"],
    defaults=["default", "default", False, False, False, False, False, False])


def built_program(relative_path):
    """Path of a built program below the build directory (NELVAS_BUILD),
    e.g. built_program("nelvas") or built_program("tests/console/console_demo")."""
    build = os.environ.get("NELVAS_BUILD", os.path.join(os.path.dirname(__file__), "../../build"))
    return os.path.join(os.path.abspath(build), relative_path)


class _PcScreen(pyte.Screen):
    """A pyte screen that keeps blink, tells bright colours from normal
    ones ("brightblue"), and counts bells."""

    def __init__(self, columns, lines):
        self.bells = 0
        super().__init__(columns, lines)

    @property
    def default_char(self):
        return Cell(" ")

    def reset(self):
        super().reset()
        self.cursor.attrs = self.default_char

    def bell(self, *args):
        self.bells += 1

    def select_graphic_rendition(self, *attrs, **kwargs):
        if kwargs.get("private"):
            return
        replace = {}
        for attr in attrs or (0,):
            if attr == 0:
                replace.update(self.default_char._asdict())
                del replace["data"]
            elif 30 <= attr <= 37:
                replace["fg"] = _ANSI_NAMES[attr - 30]
            elif 90 <= attr <= 97:
                replace["fg"] = "bright" + _ANSI_NAMES[attr - 90]
            elif 40 <= attr <= 47:
                replace["bg"] = _ANSI_NAMES[attr - 40]
            elif 100 <= attr <= 107:
                replace["bg"] = "bright" + _ANSI_NAMES[attr - 100]
            elif attr in (39, 49):
                replace["fg" if attr == 39 else "bg"] = "default"
            elif attr in (1, 22):
                replace["bold"] = attr == 1
            elif attr in (5, 6, 25):
                replace["blink"] = attr != 25
            elif attr in (7, 27):
                replace["reverse"] = attr == 7
            elif attr in (4, 24):
                replace["underscore"] = attr == 4
        self.cursor.attrs = self.cursor.attrs._replace(**replace)


def _colour_number(name, default):
    if name == "default":
        return default
    if name.startswith("bright"):
        return _PC_OF_ANSI.get(name[len("bright"):], default) + 8
    return _PC_OF_ANSI.get(name, default)


class PtyTerminal:
    """A program running in a pseudo-terminal of `columns` x `rows` cells.

    The program's standard input, output and error are the terminal, which
    is its controlling terminal (it is the leader of a new session), in the
    settings a fresh terminal has (cooked mode, echo on); it dumps no core.
    `env` defaults to the caller's environment with TERM=xterm.
    """

    def __init__(self, argv, columns=DEFAULT_COLUMNS, rows=DEFAULT_ROWS, env=None, cwd=None):
        self.columns = columns
        self.rows = rows
        self.output = bytearray()       # every byte the program wrote
        self.returncode = None          # as subprocess: negative when killed by a signal
        self._rusage = None
        self.screen = _PcScreen(columns, rows)
        self._stream = pyte.ByteStream(self.screen)
        self.master_fd, self.slave_fd = os.openpty()
        self._set_size(columns, rows)
        os.set_blocking(self.master_fd, False)
        # Taken before the program starts: it may change them at once.
        self.settings_at_start = termios.tcgetattr(self.slave_fd)
        if env is None:
            env = dict(os.environ, TERM="xterm")
        self._process = subprocess.Popen(
            argv, stdin=self.slave_fd, stdout=self.slave_fd, stderr=self.slave_fd,
            cwd=cwd, env=env, start_new_session=True, preexec_fn=_prepare_child)
        self.pid = self._process.pid

    # ---- Driving the program.

    def send(self, keys):
        """Sends key bytes (a str is sent as UTF-8) as if typed."""
        if isinstance(keys, str):
            keys = keys.encode("utf-8")
        os.write(self.master_fd, keys)

    def resize(self, columns, rows):
        """Changes the terminal's size; the program gets SIGWINCH."""
        self.columns, self.rows = columns, rows
        self.screen.resize(rows, columns)
        self._set_size(columns, rows)
        if self.running():
            os.kill(self.pid, signal.SIGWINCH)

    def send_signal(self, signal_number):
        os.kill(self.pid, signal_number)

    def hang_up(self):
        """Closes the terminal's master side, as when the terminal window is
        closed or an SSH link drops: the program gets SIGHUP, and its reads
        and writes on the terminal fail from then on."""
        self.pump()
        if self.master_fd is not None:
            os.close(self.master_fd)
            self.master_fd = None

    # ---- Waiting.

    def pump(self, timeout=0.0):
        """Renders what the program has written, waiting up to `timeout`
        seconds for the first bytes. True when something arrived."""
        if self.master_fd is None:
            return False
        arrived = False
        while True:
            ready, _, _ = select.select([self.master_fd], [], [], timeout)
            if not ready:
                return arrived
            try:
                data = os.read(self.master_fd, 65536)
            except (BlockingIOError, InterruptedError):
                return arrived
            except OSError:  # EIO: nobody holds the terminal any more
                return arrived
            if not data:
                return arrived
            self.output += data
            self._stream.feed(data)
            arrived = True
            timeout = 0.0

    def wait_for(self, expected, timeout=5.0):
        """Waits until `expected` shows: a str somewhere on one screen line,
        or a predicate called with this terminal. Raises AssertionError with
        the screen when it does not show in time or the program ends first."""
        def shown():
            if callable(expected):
                return expected(self)
            return any(expected in line for line in self.screen.display)
        deadline = time.monotonic() + timeout
        while not shown():
            if not self.running():
                self.pump()
                if shown():
                    break
                raise AssertionError("the program ended (status %s) before %r showed; the screen:\n%s"
                                     % (self.returncode, expected, self.dump()))
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("%r did not show within %s s; the screen:\n%s"
                                     % (expected, timeout, self.dump()))
            self.pump(min(left, 0.05))
        return True

    def wait_exit(self, timeout=5.0):
        """Waits for the program to end, rendering its output meanwhile, and
        returns its exit status (negative: the signal that ended it). Raises
        AssertionError when it still runs after `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while self.running():
            if time.monotonic() > deadline:
                raise AssertionError("the program still runs after %s s; the screen:\n%s"
                                     % (timeout, self.dump()))
            self.pump(0.02)
        self.pump()
        return self.returncode

    def running(self):
        """True while the program has not ended (reaps it when it has)."""
        if self.returncode is not None:
            return False
        pid, status, rusage = os.wait4(self.pid, os.WNOHANG)
        if pid == 0:
            return True
        self.returncode = os.waitstatus_to_exitcode(status)
        self._process.returncode = self.returncode
        self._rusage = rusage
        return False

    def cpu_seconds(self):
        """Processor time (user and system) the program has used so far."""
        if not self.running():
            return self._rusage.ru_utime + self._rusage.ru_stime
        with open("/proc/%d/stat" % self.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    # ---- What the terminal shows.

    @property
    def display(self):
        """The screen as a list of `rows` strings of `columns` characters."""
        return self.screen.display

    def line(self, row):
        """Row `row` (1-based) without trailing blanks."""
        return self.screen.display[row - 1].rstrip()

    def cell(self, column, row):
        """The Cell at (column, row), 1-based: data, fg, bg, blink, ..."""
        return self.screen.buffer[row - 1][column - 1]

    def attribute(self, column, row):
        """The PC text attribute that the cell at (column, row) shows.
        Never-drawn cells count as light grey on black."""
        cell = self.cell(column, row)
        text = _colour_number(cell.fg, 7)
        background = _colour_number(cell.bg, 0) & 7
        return text | background << 4 | (0x80 if cell.blink else 0)

    def row_colours(self, row):
        """One letter per cell of row `row`: 'n' normal (7 on 0), 'r' set
        apart (0 on 7), 'b' the blinking prompt (135 on 0), '?' other."""
        letters = {0x07: "n", 0x70: "r", 0x87: "b"}
        return "".join(letters.get(self.attribute(x, row), "?") for x in range(1, self.columns + 1))

    @property
    def cursor(self):
        """The cursor as (column, row), 1-based."""
        return self.screen.cursor.x + 1, self.screen.cursor.y + 1

    @property
    def bells(self):
        """Bells (BEL bytes) the program has sounded."""
        return self.screen.bells

    def terminal_settings(self):
        """The terminal's termios settings now, as termios.tcgetattr gives
        them: compare with settings_at_start after the run to see that the
        program gave them back."""
        return termios.tcgetattr(self.slave_fd)

    def dump(self):
        """The screen with row numbers and the cursor, for failure messages."""
        rows = ["%2d|%s" % (i + 1, line.rstrip()) for i, line in enumerate(self.screen.display)]
        return "\n".join(rows) + "\ncursor at column %d, row %d\n" % self.cursor

    # ---- Ending.

    def close(self):
        """Kills the program if it still runs and closes the terminal."""
        if self.running():
            os.kill(self.pid, signal.SIGKILL)
            self.wait_exit()
        for name in ("master_fd", "slave_fd"):
            fd = getattr(self, name)
            if fd is not None:
                os.close(fd)
                setattr(self, name, None)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _set_size(self, columns, rows):
        fcntl.ioctl(self.slave_fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def _prepare_child():
    # Runs in the child after setsid(): standard input becomes the
    # controlling terminal, so the program gets SIGHUP when it hangs up.
    # Tests that make the program die of a signal leave no core files.
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
