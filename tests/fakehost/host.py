"""The fake host itself; see the package docstring for its use."""

import fcntl
import json
import os
import select
import subprocess
import tempfile
import termios
import threading
import time
from pathlib import Path

_XDG = {
    "XDG_CONFIG_HOME": ".config",
    "XDG_DATA_HOME": ".local/share",
    "XDG_CACHE_HOME": ".cache",
    "XDG_STATE_HOME": ".local/state",
    "XDG_RUNTIME_DIR": ".runtime",
}


def _close_stdin():
    os.close(0)


def _close_stdout():
    os.close(1)


def _close_both():
    os.close(0)
    os.close(1)


class Host:
    def __init__(self, argv, env=None, cwd=None, home=True, stdin=True, stdout=True):
        self._tmp = tempfile.TemporaryDirectory(prefix="fakehost-")
        self.dir = Path(self._tmp.name)
        self.home = self.dir / "home" if home else None
        self.stderr_path = self.dir / "stderr.txt"
        self.lines = []
        self.messages = []
        self._transcript = []
        self._cursor = 0
        self._cond = threading.Condition()
        self._eof = False
        self._paused = False
        self._idle = False
        self._stopping = False
        self._in = None
        self._out = None
        self._drain = None
        self._closed = False

        full_env = self._environment(env or {})
        work = Path(cwd) if cwd else self.dir / "work"
        work.mkdir(parents=True, exist_ok=True)
        closing = {(False, True): _close_stdin, (True, False): _close_stdout, (False, False): _close_both}
        with open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen(
                [str(a) for a in argv],
                stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
                stdout=subprocess.PIPE if stdout else subprocess.DEVNULL,
                stderr=err,
                cwd=work,
                env=full_env,
                bufsize=0,
                preexec_fn=closing.get((stdin, stdout)),
            )
        self.pid = self.proc.pid
        if stdin:
            self._in = self.proc.stdin.fileno()
        if stdout:
            self._out = self.proc.stdout.fileno()
            self._wake_r, self._wake_w = os.pipe()
            self._drain = threading.Thread(target=self._drain_output, daemon=True)
            self._drain.start()
        else:
            self._eof = True

    def _environment(self, extra):
        env = dict(os.environ)
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        env["TINTREL_TEST_BOXES"] = "1"
        if self.home is not None:
            env["HOME"] = str(self.home)
            for name, below in _XDG.items():
                (self.home / below).mkdir(parents=True, exist_ok=True)
                env[name] = str(self.home / below)
            os.chmod(self.home / ".runtime", 0o700)
        for name, value in extra.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = str(value)
        return env

    # Talking

    def send(self, obj):
        """Writes obj as one compact JSON line."""
        self.write(json.dumps(obj, separators=(",", ":"), ensure_ascii=False).encode() + b"\n")

    def write(self, data, chunk=None):
        """Writes raw bytes, in pieces of chunk bytes each when given."""
        step = chunk or len(data) or 1
        for at in range(0, len(data), step):
            piece = data[at : at + step]
            self._note("->", piece)
            view = memoryview(piece)
            while view:
                try:
                    view = view[os.write(self._in, view) :]
                except OSError as e:
                    self.fail(f"writing to the program failed: {e}")

    def close_input(self):
        """Closes the program's standard input: its end of input."""
        self._note("--", b"host closed the program's input")
        self.proc.stdin.close()

    # Listening

    def _drain_output(self):
        pending = b""
        while True:
            ready, _, _ = select.select([self._out, self._wake_r], [], [])
            with self._cond:
                if self._wake_r in ready:
                    os.read(self._wake_r, 4096)
                while self._paused and not self._stopping:
                    self._idle = True
                    self._cond.notify_all()
                    self._cond.wait()
                self._idle = False
                if self._stopping:
                    self._idle = True
                    self._cond.notify_all()
                    return
            if self._out not in ready:
                continue
            data = os.read(self._out, 65536)
            with self._cond:
                if not data:
                    if pending:
                        self._add_line(pending)
                    self._eof = True
                    self._transcript.append(("--", b"program's output ended"))
                    self._cond.notify_all()
                    return
                *complete, pending = (pending + data).split(b"\n")
                for line in complete:
                    self._add_line(line)
                self._cond.notify_all()

    def _add_line(self, line):
        self.lines.append(line)
        self._transcript.append(("<-", line))
        try:
            message = json.loads(line)
        except ValueError:
            message = None
        self.messages.append(message if isinstance(message, dict) else None)

    def _signal_drain(self, **flags):
        with self._cond:
            for name, value in flags.items():
                setattr(self, name, value)
            if self._drain is None or not self._drain.is_alive():
                return
            os.write(self._wake_w, b"x")
            while not self._idle and self._drain.is_alive():
                self._cond.wait()

    def pause_reading(self):
        """Stops draining the program's output; returns once no read is in progress."""
        self._note("--", b"host pauses reading")
        self._signal_drain(_paused=True)

    def resume_reading(self):
        self._note("--", b"host resumes reading")
        with self._cond:
            self._paused = False
            self._cond.notify_all()

    def wait_backlog(self, timeout=10):
        """Waits until the program's output pipe is full, so that its next write blocks. Polls the fill level."""
        capacity = fcntl.fcntl(self._out, fcntl.F_GETPIPE_SZ)
        deadline = time.monotonic() + timeout
        buffered = bytearray(4)
        while True:
            fcntl.ioctl(self._out, termios.FIONREAD, buffered)
            if int.from_bytes(buffered, "little") >= capacity:
                return
            if time.monotonic() > deadline:
                self.fail("the program's output pipe did not fill up")
            threading.Event().wait(0.005)

    def close_output(self):
        """Closes the host's read end of the program's output for good."""
        self._note("--", b"host closes its read end of the program's output")
        self._signal_drain(_stopping=True)
        self._drain.join()
        self.proc.stdout.close()

    def expect(self, predicate, timeout=10, what="the expected message"):
        """The next message that satisfies predicate; earlier ones are passed over."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                while self._cursor < len(self.messages):
                    message = self.messages[self._cursor]
                    self._cursor += 1
                    if message is not None and _matches(predicate, message):
                        return message
                if self._eof:
                    self.fail(f"the program's output ended before {what}")
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    self.fail(f"no {what} within {timeout} s")
                self._cond.wait(remaining)

    def next(self, timeout=10):
        """The very next line as a message (None for a line that is no JSON object)."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while self._cursor >= len(self.lines):
                if self._eof:
                    self.fail("the program's output ended")
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    self.fail(f"no further line within {timeout} s")
                self._cond.wait(remaining)
            self._cursor += 1
            return self.messages[self._cursor - 1]

    def rest(self, timeout=10):
        """Every message after the last one returned, up to the end of the program's output."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while not self._eof:
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    self.fail(f"the program's output did not end within {timeout} s")
                self._cond.wait(remaining)
            rest = self.messages[self._cursor :]
            self._cursor = len(self.messages)
            return rest

    # Ending

    def wait_exit(self, timeout=10):
        """The exit code (negative: the signal that ended the program)."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.fail(f"the program did not end within {timeout} s")

    def close(self):
        if self._closed:
            return
        self._closed = True
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self._drain is not None and self._drain.is_alive():
            self._signal_drain(_stopping=True)
            self._drain.join()
        for stream in (self.proc.stdin, self.proc.stdout):
            if stream is not None and not stream.closed:
                stream.close()
        if self._drain is not None:
            os.close(self._wake_r)
            os.close(self._wake_w)
        self._tmp.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # Reporting

    def _note(self, direction, data):
        with self._cond:
            self._transcript.append((direction, data))

    def transcript(self):
        with self._cond:
            entries = list(self._transcript)
        out = []
        for direction, data in entries:
            text = data.decode("utf-8", "backslashreplace")
            out.append(f"{direction} {text[:300]}{' …' if len(text) > 300 else ''}")
        return "\n".join(out)

    def stderr(self):
        return self.stderr_path.read_text("utf-8", "backslashreplace")

    def fail(self, reason):
        raise AssertionError(
            f"{reason}\n--- transcript (-> to the program, <- from it) ---\n{self.transcript()}"
            f"\n--- standard error ---\n{self.stderr()}"
        )


def _matches(predicate, message):
    try:
        return bool(predicate(message))
    except (KeyError, TypeError):
        return False
