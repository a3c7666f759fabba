"""One run of the whole program as an operator and Kestrane see it: started with --integrated from a copy in a
temporary tool root, on a private X display, clicked and typed at with xdotool, while the fake host answers its
requests and sends live frames over the frame sockets."""

import os
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import unittest
from pathlib import Path

from fakehost import Host, layout
from fakehost.waiting import until

PROGRAM = os.environ["TINTREL_PROGRAM"]
NAME = "Tintrel"
WIDTH, HEIGHT = 64, 36
# Where the camera menu's controls lie in the menu window at a 1080-line screen's unit (the camera grid of
# two rows, English).
LINK = (73, 143)
TAKE_MAIN = (55, 100)
MODE_MAIN = (407, 82)
APPLY_MAIN = (368, 120)
# The menu's close button, from the menu's top right corner.
CLOSE_FROM_RIGHT = (34, 15)
# A .cube that swaps red and blue.
SWAP_CUBE = "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n"


def nv12(y):
    return bytes([y]) * (WIDTH * HEIGHT) + bytes([128]) * (WIDTH * HEIGHT // 2)


def video_message(frame_id, payload):
    head = bytearray(4 + 133)
    struct.pack_into("<IIiii", head, 0, 1, 0, len(payload), WIDTH, HEIGHT)
    struct.pack_into("<I", head, 28, 2)
    struct.pack_into("<Q", head, 4 + 117, frame_id)
    return bytes(head) + payload


def video_ack(frame_id):
    """The receiver's answer to a video frame: two records, marked 0 and 1, each with the frame id."""
    frame = struct.pack("<Q", frame_id)
    return b"\x00" + frame + b"\x01" + frame


class Camera(threading.Thread):
    """Kestrane's end of one camera's frame socket: a grey frame every 1/30 s while sending is set. frames counts
    the frames answered with the right acknowledgement; a wrong one ends the stream."""

    def __init__(self, folder, pipe):
        super().__init__(daemon=True)
        self.path = str(Path(folder) / pipe)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(1)
        self.listener.settimeout(20)
        self.sending = threading.Event()
        self.sending.set()
        self.stopped = False
        self.frames = 0
        self.start()

    def run(self):
        try:
            conn, _ = self.listener.accept()
        except OSError:
            return
        with conn:
            while not self.stopped:
                if self.sending.is_set():
                    frame_id = self.frames + 1
                    try:
                        conn.sendall(video_message(frame_id, nv12(126)))
                        acknowledged = b""
                        while len(acknowledged) < 18:
                            more = conn.recv(18 - len(acknowledged))
                            if not more:
                                return
                            acknowledged += more
                    except OSError:
                        return
                    if acknowledged != video_ack(frame_id):
                        return
                    self.frames = frame_id
                time.sleep(1 / 30)

    def stop(self):
        self.stopped = True
        self.listener.close()


class Display:
    """A private X server with the screen of the program's 1080-line unit."""

    def __init__(self):
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1920x1080x24"], stdout=subprocess.PIPE
        )
        self.name = ":" + self.server.stdout.readline().decode().strip()

    def run(self, *args):
        env = dict(os.environ, DISPLAY=self.name)
        return subprocess.run([str(a) for a in args], env=env, capture_output=True, text=True, check=True).stdout

    def windows(self):
        """(title, x, y, width, height) of every top-level window."""
        found = []
        for line in self.run("xwininfo", "-root", "-tree").splitlines():
            line = line.strip()
            if not line.startswith("0x") or '"' not in line:
                continue
            title = line.split('"')[1]
            geometry = line.split()[-2]
            size, x, y = geometry.split("+")[0], geometry.split("+")[1], geometry.split("+")[2]
            w, h = size.split("x")
            found.append((title, int(x), int(y), int(w), int(h)))
        return found

    def window(self, predicate):
        for w in self.windows():
            if predicate(w):
                return w
        return None

    def click(self, x, y):
        self.run("xdotool", "mousemove", x, y)
        self.run("xdotool", "click", "1")

    def key(self, *keys):
        self.run("xdotool", "key", *keys)

    def close(self):
        self.server.kill()
        self.server.wait()


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xdotool") and shutil.which("xwininfo"),
                     "needs Xvfb, xdotool and xwininfo")
class WholeProgram(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory(prefix="tintrel-")
        self.addCleanup(tmp.cleanup)
        self.dir = Path(os.path.realpath(tmp.name))
        self.display = Display()
        self.addCleanup(self.display.close)
        self.pipes = self.dir / "pipes"
        self.pipes.mkdir()
        self.kestrane = self.dir / "Kestrane"
        (self.kestrane / "LUTs").mkdir(parents=True)
        (self.kestrane / "LUTs" / "Main.cube").write_text(SWAP_CUBE)
        self.root = layout.standalone(self.dir / NAME, PROGRAM, NAME)
        env = {"DISPLAY": self.display.name, "QT_QPA_PLATFORM": "xcb", "TINTREL_TEST_BOXES": None,
               "TINTREL_PIPE_DIR": self.pipes, "TINTREL_REGISTRY_FILE": self.dir / "Registry.json",
               "LANG": "C.UTF-8", "LANGUAGE": None, "LC_ALL": None, "LC_MESSAGES": None}
        self.host = Host([layout.program(self.root, NAME), "--integrated"], env=env)
        self.addCleanup(self.host.close)
        self.cameras = []
        self.addCleanup(lambda: [c.stop() for c in self.cameras])

    def camera(self, pipe):
        c = Camera(self.pipes, pipe)
        self.cameras.append(c)
        return c

    def menu(self):
        return self.display.window(lambda w: w[0] == NAME and 400 < w[3] < 1000)

    def menu_click(self, at):
        """Clicks at a point of the camera menu, wherever the program has moved it to, once it stands still."""
        until(self.menu, what="the camera menu")
        before = None
        while before != self.menu():
            before = self.menu()
            time.sleep(0.3)
        _, x, y, _, _ = before
        self.display.click(x + at[0], y + at[1])

    def request(self, what, cam=None, timeout=10):
        return self.host.expect(lambda m: m["type"] == "request" and m["what"] == what
                                and (cam is None or m["cam"] == cam), timeout=timeout, what=f"a {what} request")

    def log(self, start, timeout=10):
        return self.host.expect(lambda m: m["type"] == "log" and m["text"].startswith(start), timeout=timeout,
                                what=f"the log line {start!r}")

    def reply(self, request, **fields):
        self.host.send({"type": "reply", "id": request["id"], **fields})

    def answer_box(self, title):
        """Waits for the message box of this title, presses Return on it and waits until it has gone."""
        shown = lambda: self.display.window(lambda w: w[0] == title) is not None
        until(shown, what=f"the box {title!r}")
        # Without a window manager nothing gives the box the keyboard focus: the operator clicks into it first.
        box = self.display.run("xdotool", "search", "--name", f"^{title}$").split()[0]
        self.display.run("xdotool", "windowfocus", "--sync", box)
        self.display.key("Return")
        until(lambda: not shown(), what=f"the box {title!r} closed")

    def start(self):
        """Kestrane's start with its two cameras; returns once the camera menu is there."""
        self.assertEqual(self.host.next()["type"], "hello")
        self.host.send({"type": "start", "lang": "en", "root": str(self.kestrane), "setup": "Show",
                        "context": {"cam": "CamMain", "stillsAllowed": True,
                                    "cams": [{"id": "CamMain", "name": "Main", "lut": "%KestraneRoot%/LUTs/Main.cube"},
                                             {"id": "CamPrompter", "name": "Prompter"}]}})
        self.log("Tintrel: context: start CamMain, 2 camera(s), stills allowed")
        until(self.menu, what="the camera menu")

    def choose_live(self):
        """Chooses "Live" in the first row's result choice."""
        self.menu_click(MODE_MAIN)
        time.sleep(0.3)
        self.display.key("Down", "Return")

    def live_result(self):
        """The first row's live result, running and showing frames."""
        self.choose_live()
        request = self.request("live", "CamMain")
        camera = self.camera("main")
        self.reply(request, ok=True, pipe="main")
        self.log("Tintrel: live result CamMain via main")
        until(lambda: camera.frames > 5, what="frames of the live result")

    def assert_bye_last(self):
        """The program ends with 0, and "bye" was its last line and its only one."""
        rest = self.host.rest(timeout=15)
        self.assertEqual(rest[-1:], [{"type": "bye"}])
        self.assertEqual(self.host.messages.count({"type": "bye"}), 1)
        self.assertEqual(self.host.wait_exit(), 0)

    def test_a_session_with_two_linked_cameras(self):
        host = self.host
        self.start()

        self.menu_click(LINK)
        self.log("Tintrel: CamMain and CamPrompter linked")

        # A live still of both cameras.
        main, prompter = self.camera("main"), self.camera("prompter")
        self.menu_click(TAKE_MAIN)
        first, second = self.request("live", "CamMain"), self.request("live", "CamPrompter")
        self.reply(first, ok=True, pipe="main")
        self.reply(second, ok=True, pipe="prompter")
        until(lambda: main.frames > 3 and prompter.frames > 3, what="frames on both sockets")
        self.display.click(960, 540)
        ends = [self.request("liveEnd")["cam"], self.request("liveEnd")["cam"]]
        self.assertEqual(sorted(ends), ["CamMain", "CamPrompter"])
        saved = [self.log("Tintrel: live still ")["text"] for _ in range(2)]
        self.assertTrue(all("saved and loaded" in s and "(64x36, 3 frames)" in s for s in saved), saved)
        stills = sorted(p.name for p in (self.root / "LUTs" / "Stills").iterdir())
        self.assertEqual([s.split("-")[0] for s in stills], ["CamMain", "CamPrompter"], stills)

        # No frames in time: stills instead, with their progress.
        self.menu_click(TAKE_MAIN)
        first, second = self.request("live", "CamMain"), self.request("live", "CamPrompter")
        self.reply(first, ok=True, pipe="nobody-main")
        self.reply(second, ok=True, pipe="nobody-prompter")
        self.log("Tintrel: live CamMain + CamPrompter -- no picture, taking stills instead", timeout=15)
        still_main, still_prompter = self.request("still", "CamMain"), self.request("still", "CamPrompter")
        picture = self.kestrane / "Stills" / "grey.png"
        picture.parent.mkdir()
        shutil.copy(self.root / "LUTs" / "Stills" / stills[0], picture)
        for request in (still_main, still_prompter):
            host.send({"type": "progress", "id": request["id"], "step": 1, "of": 2, "text": "Waiting for OBS"})
            self.reply(request, ok=True, path="%KestraneRoot%/Stills/grey.png")
            self.assertEqual(self.request("liveEnd")["cam"], request["cam"])
            self.log(f"Tintrel: still {request['cam']} loaded: {picture}")

        # A live result of the linked pair through their LUTs, until the frames stop.
        self.choose_live()
        first, second = self.request("live", "CamMain"), self.request("live", "CamPrompter")
        main2, prompter2 = self.camera("main2"), self.camera("prompter2")
        self.reply(first, ok=True, pipe="main2")
        self.reply(second, ok=True, pipe="prompter2")
        self.log("Tintrel: live result CamMain via main2")
        until(lambda: main2.frames > 5, what="frames of the live result")
        main2.sending.clear()
        self.log("Tintrel: live result CamMain -- no picture", timeout=15)
        self.assertEqual(sorted([self.request("liveEnd")["cam"], self.request("liveEnd")["cam"]]),
                         ["CamMain", "CamPrompter"])
        self.answer_box("Live picture")

        # Apply the row's LUT: it overwrites the file Kestrane named.
        self.menu_click(APPLY_MAIN)
        self.answer_box("Apply LUT")
        applied = host.expect(lambda m: m["type"] == "apply", what="the apply")
        self.assertEqual(applied["cam"], "CamMain")
        self.assertEqual(applied["lut"], "%KestraneRoot%/LUTs/Main.cube")
        host.send({"type": "applied", "id": applied["id"], "ok": True, "text": "LUT set"})
        self.answer_box("Apply LUT")

        host.close_input()
        self.assert_bye_last()

    def test_kestrane_closing_the_input_during_a_live_result_hears_bye_last(self):
        self.start()
        self.live_result()
        self.host.close_input()
        self.assert_bye_last()

    def test_closing_the_menu_during_a_live_result_says_bye_last(self):
        self.start()
        self.live_result()
        _, _, _, width, _ = self.menu()
        self.menu_click((width - CLOSE_FROM_RIGHT[0], CLOSE_FROM_RIGHT[1]))
        self.assert_bye_last()

