"""The program as Kestrane and a command line see it: the early switches, the host's start, refusal and end
of input, the settings file, and one instance per tool root."""

import fcntl
import hashlib
import json
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from fakehost import Host, layout
from fakehost.waiting import until

PROGRAM = os.environ["TINTREL_PROGRAM"]
QT = os.environ["TINTREL_QT_VERSION"]
NAME = "Tintrel"
VERSION = "0.6 alpha"
TABLE = json.loads((Path(__file__).resolve().parents[2] / "resources/orvik/Localize.json").read_text("utf-8"))
ALREADY_OPEN = "%1 is already open. Please use the open window or close it first."
# What the program logs of a start message without cameras.
NO_CAMERAS = {"type": "log", "level": "info", "text": "Tintrel: context: start , 0 camera(s), stills not allowed"}


def tr(text, lang):
    """text in language lang (0 German, 1 English, 2 French) as the program's table has it."""
    row = TABLE[text]
    return row["DEF"[lang]] or row["E"]


def boxes(host):
    return [line for line in host.stderr().splitlines() if line.startswith("BOX|")]


class Program(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory(prefix="tintrel-")
        self.addCleanup(tmp.cleanup)
        self.dir = Path(os.path.realpath(tmp.name))
        self.registry = self.dir / "Registry.json"

    def root(self, name="Tintrel"):
        """A standalone copy of the program in a folder of its own."""
        return layout.standalone(self.dir / name, PROGRAM, NAME)

    def run_program(self, root, *args, env=None, **options):
        full = {"TINTREL_REGISTRY_FILE": self.registry, "LANG": "C.UTF-8", "LANGUAGE": None, "LC_ALL": None,
                "LC_MESSAGES": None}
        full.update(env or {})
        host = Host([layout.program(root, NAME), *args], env=full, **options)
        self.addCleanup(host.close)
        return host

    def integrated(self, root, *args, **options):
        host = self.run_program(root, "--integrated", *args, **options)
        hello = host.next()
        if not hello or hello.get("type") != "hello":
            host.fail(f"expected the hello line, got {hello}")
        return host

    def finish(self, host, *before_bye):
        """Ends the host's side; the program says what is left (before_bye), then bye, and ends with 0."""
        host.close_input()
        self.assertEqual(host.rest(), [*before_bye, {"type": "bye"}])
        self.assertEqual(host.wait_exit(), 0)

    def settings(self, root):
        return json.loads((root / f"{NAME}.json").read_text("utf-8"))

    def wait_locked(self, host, root):
        """Returns once the program holds the single-instance lock of root."""
        digest = hashlib.sha1(str(root).lower().encode()).hexdigest()[:16]
        path = host.home / ".runtime" / f"Orvik.{NAME}.{digest}.lock"
        until(lambda: _locked(path), what=f"the lock {path.name}")


def _link(path):
    try:
        return os.readlink(path)
    except FileNotFoundError:
        return None


def _pidfd_works(pid):
    try:
        os.close(os.pidfd_open(pid))
        return True
    except (AttributeError, OSError):
        return False


def _waits_for(pid, other):
    """Whether process pid holds process other open to learn of its end: a pidfd on it, as /proc shows."""
    try:
        infos = list(Path(f"/proc/{pid}/fdinfo").iterdir())
    except FileNotFoundError:
        return False
    for info in infos:
        try:
            if f"\nPid:\t{other}\n" in info.read_text():
                return True
        except OSError:  # closed meanwhile
            pass
    return False


def _locked(path):
    try:
        fd = os.open(path, os.O_RDWR)
    except FileNotFoundError:
        return False
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return False
    except BlockingIOError:
        return True
    finally:
        os.close(fd)


class EarlyCommandLine(Program):
    def early(self, root, *args, env=None, cwd=None):
        """Lines and exit code of a run that ends before any window exists."""
        host = self.run_program(root, *args, env=env, cwd=cwd)
        code = host.wait_exit()
        host.rest()
        return [line.decode("utf-8") for line in host.lines], code

    def test_version_wins_and_exports_nothing(self):
        root = self.root()
        target = self.dir / "out"
        target.mkdir()
        self.assertEqual(self.early(root, "--export", target, "--version"), ([VERSION], 0))
        self.assertEqual(list(target.iterdir()), [])

    def test_no_target_folder(self):
        root = self.root()
        for args in (["--export"], ["--export", " "], ["--install-into"], ["--install-into", "\t"]):
            with self.subTest(args=args):
                self.assertEqual(self.early(root, *args), (["No target folder given."], 1))

    def test_install_messages_in_the_targets_language(self):
        root = self.root()
        french = self.dir / "fr"
        layout.kestrane_settings(french, "fr")
        plain = self.dir / "plain"
        plain.mkdir()
        for folder, lang in ((french, 2), (plain, 1)):
            with self.subTest(folder=folder.name):
                # Not an installation of Kestrane: no bin/Kestrane there.
                line = tr("No Kestrane found in %1.", lang).replace("%1", str(folder))
                env = {"LANG": "de_DE.UTF-8"}
                self.assertEqual(self.early(root, "--install-into", folder, env=env), ([line], 1))

    def test_messages_inside_kestrane_follow_its_settings(self):
        host_root = layout.kestrane(self.dir / "Kestrane", QT, NAME, program=PROGRAM, language="fr")
        self.assertEqual(self.early(host_root, "--export"), ([tr("No target folder given.", 2)], 1))

    def test_install_wins_over_export(self):
        root = self.root()
        host_root = layout.kestrane(self.dir / "Kestrane", QT, NAME, language="de")
        unused = self.dir / "unused"
        unused.mkdir()
        self.assertEqual(self.early(root, "--export", unused, "--install-into", host_root), ([], 0))
        self.assertTrue(layout.program(host_root, NAME).is_file())
        self.assertEqual(list(unused.iterdir()), [])

    def test_export_from_kestrane(self):
        host_root = layout.kestrane(self.dir / "Kestrane", QT, NAME, program=PROGRAM)
        target = self.dir / "out"
        self.assertEqual(self.early(host_root, "--export", target), ([], 0))
        self.assertTrue(layout.program(target / NAME, NAME).is_file())

    def test_switches_match_exactly(self):
        root = self.root()
        for args in (["--Version"], ["--export=/tmp"], ["--VERSION", "--Export"]):
            with self.subTest(args=args):
                host = self.integrated(root, *args)
                self.finish(host)

    def test_caller_folder_only_with_a_path_switch(self):
        root = self.root()
        caller = self.dir / "caller"
        caller.mkdir()
        a_file = self.dir / "file.txt"
        a_file.write_text("x")
        work = self.dir / "work"
        work.mkdir()
        cases = (
            (["--measure"], caller, caller),
            (["--pan", "--align"], caller, caller),
            ([], caller, work),
            (["--measure"], a_file, work),
            (["--measure"], "", work),
        )
        for args, variable, expected in cases:
            with self.subTest(args=args, variable=str(variable)):
                host = self.integrated(root, *args, env={"KESTRANE_CALLER_CWD": variable}, cwd=work)
                self.assertEqual(os.readlink(f"/proc/{host.pid}/cwd"), str(expected))
                self.finish(host)


class Kestrane(Program):
    def test_hello(self):
        host = self.run_program(self.root(), "--integrated")
        hello = host.next()
        self.assertEqual(set(hello), {"type", "tool", "version", "qt", "qtRuntime"})
        self.assertEqual((hello["type"], hello["tool"], hello["version"], hello["qt"]), ("hello", NAME, VERSION, QT))
        self.assertRegex(hello["qtRuntime"], r"^\d+\.\d+\.\d+$")
        self.finish(host)

    def test_start_is_saved_beside_unknown_keys(self):
        root = self.root()
        (root / f"{NAME}.json").write_text('{"planted": {"keep": [1, "x"]}, "lang": "de", "noMoveAsk": true}')
        host = self.integrated(root)
        host.send({"type": "start", "lang": "fr", "monitor": 3, "menuSize": 7, "context": {}})
        self.finish(host, NO_CAMERAS)
        self.assertEqual(
            self.settings(root),
            {"planted": {"keep": [1, "x"]}, "lang": "fr", "monitor": 3, "menuSize": 2, "noMoveAsk": True})
        self.assertEqual(boxes(host), [])

    def test_start_without_language_takes_the_users(self):
        root = self.root()
        host = self.integrated(root, env={"LANG": "de_DE.UTF-8"})
        host.send({"type": "start", "monitor": -2147483648})
        self.finish(host, NO_CAMERAS)
        self.assertEqual(self.settings(root), {"lang": "de", "monitor": 1, "menuSize": 1, "noMoveAsk": False})

    def test_inside_kestrane_its_language_and_own_folder(self):
        host_root = layout.kestrane(self.dir / "Kestrane", QT, NAME, program=PROGRAM, language="fr")
        host = self.integrated(host_root, env={"LANG": "de_DE.UTF-8"})
        host.send({"type": "start", "menuSize": 0})
        self.finish(host, NO_CAMERAS)
        self.assertEqual(self.settings(host_root / NAME), {"lang": "fr", "monitor": 1, "menuSize": 0, "noMoveAsk": False})

    def test_refusal(self):
        text = "Tintrel may not run here:\nno licence."
        for then_close in (False, True):
            with self.subTest(then_close=then_close):
                host = self.integrated(self.root(f"r{int(then_close)}"))
                host.send({"type": "refuse", "text": text})
                if then_close:
                    host.close_input()
                self.assertEqual(host.rest(), [{"type": "bye"}])
                self.assertEqual(host.wait_exit(), 0)
                self.assertEqual(boxes(host), ["BOX|warning|Tintrel|Tintrel may not run here:\\nno licence."])

    def test_end_of_input(self):
        host = self.integrated(self.root())
        self.finish(host)
        self.assertEqual(boxes(host), [])

    def test_after_move_waits_for_the_old_process(self):
        old = subprocess.Popen(["sleep", "600"])
        self.addCleanup(old.wait)
        self.addCleanup(old.kill)
        if not _pidfd_works(old.pid):
            self.skipTest("no pidfd on this system, through which the wait can be seen")
        host = self.run_program(self.root(), "--integrated", "--after-move", str(old.pid))
        # While the old process runs, the new copy waits for its end and has not started its normal run.
        until(lambda: _waits_for(host.pid, old.pid), what="wait for the old process")
        self.assertIsNone(host.proc.poll())
        self.assertEqual(host.lines, [])
        old.kill()
        old.wait()
        self.assertEqual(host.next()["type"], "hello")
        self.finish(host)

    def test_host_closes_its_read_end(self):
        host = self.integrated(self.root())
        host.close_output()
        host.send({"type": "start", "lang": "en"})
        host.close_input()
        self.assertEqual(host.wait_exit(), 0)


class Standalone(Program):
    def test_offers_the_move_while_kestrane_is_installed(self):
        host_root = layout.kestrane(self.dir / "Kestrane", QT, NAME)
        layout.registry(self.registry, host_root)
        host = self.run_program(self.root())
        until(lambda: boxes(host), what="the move offer")
        offer = tr("Kestrane is installed on this PC:\n%1\n\nMove %2 into Kestrane? %2 then starts from Kestrane's "
                   "folder and can be opened directly from Kestrane.", 1)
        offer = offer.replace("%1", str(host_root)).replace("%2", NAME).replace("\n", "\\n")
        self.assertEqual(boxes(host), [f"BOX|question|{tr('Move into Kestrane', 1)}|{offer}"])


class StandardStreams(Program):
    def test_closed_input_runs_standalone(self):
        host = self.run_program(self.root(), "--integrated", stdin=False)
        self.assertEqual(host.next()["type"], "hello")
        self.assertEqual(os.readlink(f"/proc/{host.pid}/fd/0"), "/dev/null")

    def test_closed_output_reaches_no_file(self):
        root = self.root()
        host = self.run_program(root, "--integrated", stdout=False)
        # The loader may borrow the free descriptor 1 for a moment before the program's first statement.
        until(lambda: _link(f"/proc/{host.pid}/fd/1") == "/dev/null", what="standard output on /dev/null")
        host.send({"type": "start", "lang": "fr"})
        host.close_input()
        self.assertEqual(host.wait_exit(), 0)
        self.assertEqual(self.settings(root), {"lang": "fr", "monitor": 1, "menuSize": 1, "noMoveAsk": False})


class SingleInstance(Program):
    def test_second_instance_in_the_same_root(self):
        root = self.root()
        first = self.integrated(root)
        self.wait_locked(first, root)
        second = self.integrated(root, env={"XDG_RUNTIME_DIR": first.home / ".runtime"})
        self.assertEqual(second.rest(), [{"type": "bye"}])
        self.assertEqual(second.wait_exit(), 0)
        self.assertEqual(boxes(second), [f"BOX|information|{NAME}|" + ALREADY_OPEN.replace("%1", NAME)])
        self.assertFalse((root / f"{NAME}.json").exists())
        self.finish(first)

    def test_two_roots_side_by_side(self):
        a, b = self.root("a"), self.root("b")
        first = self.integrated(a)
        second = self.integrated(b, env={"XDG_RUNTIME_DIR": first.home / ".runtime"})
        self.wait_locked(first, a)
        self.wait_locked(first, b)
        self.finish(first)
        self.finish(second)
        self.assertEqual(boxes(first) + boxes(second), [])

    def test_no_lock_left_after_a_crash(self):
        root = self.root()
        first = self.integrated(root)
        self.wait_locked(first, root)
        first.proc.kill()
        first.wait_exit()
        again = self.integrated(root, env={"XDG_RUNTIME_DIR": first.home / ".runtime"})
        self.wait_locked(first, root)
        self.finish(again)
        self.assertEqual(boxes(again), [])


if __name__ == "__main__":
    unittest.main()
