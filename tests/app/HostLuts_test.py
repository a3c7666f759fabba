"""The cameras of Kestrane's context with their LUT files, and applying a row's LUT in Kestrane, as the host and
an operator see them: the real program in a temporary tool root, started integrated with a temporary Kestrane
root, and the same program with an outside driver that clicks and answers dialogs."""

import os
import unittest
from pathlib import Path

from fakehost import layout
from fakehost.waiting import until
from Tintrel_test import NAME, Program, boxes

DRIVER = os.environ["TINTREL_DRIVER_PROGRAM"]
# A two-point table that swaps red and blue.
SWAP = "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n"


def log(level, text):
    return {"type": "log", "level": level, "text": text}


def context_log(cam, count, stills="not allowed"):
    return log("info", f"Tintrel: context: start {cam}, {count} camera(s), stills {stills}")


class HostLuts(Program):
    def setUp(self):
        super().setUp()
        self.kestrane = self.dir / "Kestrane"
        (self.kestrane / "LUTs").mkdir(parents=True)
        (self.kestrane / "LUTs" / "main.cube").write_text(SWAP)
        (self.kestrane / "LUTs" / "x.cube").write_text(SWAP)
        (self.kestrane / "LUTs" / "broken.cube").write_text("LUT_3D_SIZE 2\n0 0 0\n")

    def start(self, host, cams, cam="", stills=False):
        host.send({"type": "start", "lang": "en", "root": str(self.kestrane), "setup": "Show",
                   "context": {"cam": cam, "cams": cams, "stillsAllowed": stills}})

    def test_context_cameras_and_their_luts(self):
        host = self.integrated(self.root())
        gone = self.dir / "elsewhere" / "gone.cube"
        self.start(host, [
            {"id": "CamMain", "name": "Main", "lut": "main.cube"},
            {"id": "", "name": "nobody", "lut": "main.cube"},
            {"id": "CamB", "lut": "%kestraneroot%\\LUTs\\x.cube"},
            {"id": "CamC", "name": "Cam C", "lut": str(gone)},
            {"id": "CamD", "name": "Cam D", "lut": " broken.cube "},
            {"id": "CamE", "name": "Fifth", "lut": "broken.cube"},
        ], cam="CamB", stills=True)
        self.assertEqual(host.next(), context_log("CamB", 4, "allowed"))
        warn = host.next()
        broken = self.kestrane / "LUTs" / "broken.cube"
        lines = [f"Cam C: {gone} (No such file or directory)", f"Cam D: {broken} ("]
        self.assertEqual(warn["level"], "warn")
        self.assertTrue(warn["text"].startswith(f"Tintrel: LUT not readable -- {lines[0]}; {lines[1]}"), warn)
        reason = warn["text"].rsplit("(", 1)[1]
        self.finish(host)
        self.assertEqual(boxes(host), [
            "BOX|warning|Load LUT|This LUT from Kestrane cannot be read (result without LUT):\\n\\n"
            f"{lines[0]}\\n{lines[1]}{reason}"])

    def test_no_known_root_reads_nothing_below_the_file_system_root(self):
        host = self.integrated(self.root())
        host.send({"type": "start", "lang": "en", "context": {"cams": [{"id": "A", "lut": "%KestraneRoot%/LUTs/a.cube"}]}})
        self.assertEqual(host.next(), context_log("", 1))
        self.assertEqual(host.next()["text"],
                         "Tintrel: LUT not readable -- A: %KestraneRoot%/LUTs/a.cube (No such file or directory)")
        self.finish(host)


class Apply(HostLuts):
    def setUp(self):
        super().setUp()
        self.commands = self.dir / "commands.txt"
        self.commands.write_text("")

    def driven(self):
        """The program with the driver, in a standalone tool root, after the host's hello."""
        root = layout.standalone(self.dir / NAME, DRIVER, NAME)
        host = self.integrated(root, env={"TINTREL_TEST_BOXES": None, "TINTREL_DRIVER": self.commands})
        return root, host

    def command(self, *lines):
        with self.commands.open("a") as f:
            f.write("".join(line + "\n" for line in lines))

    def wait_box(self, host, line):
        until(lambda: line in boxes(host), what=f"the box {line}")

    def test_overwrite_new_file_escape_and_the_answers(self):
        root, host = self.driven()
        self.start(host, [{"id": "CamMain", "name": "Main", "lut": "main.cube"}])
        self.assertEqual(host.next(), context_log("", 1))
        luts = self.kestrane / "LUTs"
        question = "BOX|question|Apply LUT|Overwrite main.cube or write to a new file?"

        # Escape: nothing written, nothing sent (the next apply still gets id 1).
        self.command("answer", "click apply 0")
        until(lambda: boxes(host) == [question], what="the question")
        self.command("answer Overwrite", "click apply 0")
        self.assertEqual(host.next(), log("info", f"Tintrel: previous LUT kept as {luts / 'main.bak'}"))
        self.assertEqual(host.next(), log(
            "info", f"Tintrel: LUT saved {luts / 'main.cube'} (base main.cube, gain 100 %, gamma 0, saturation 0)"))
        self.assertEqual(host.next(), {"type": "apply", "id": 1, "cam": "CamMain",
                                       "lut": "%KestraneRoot%/LUTs/main.cube"})
        self.assertEqual((luts / "main.bak").read_text(), SWAP)
        # The host's LUT baked to 33 points: its red end is blue.
        written = (luts / "main.cube").read_bytes().decode().split("\r\n")
        self.assertEqual(written[:2], ['TITLE "main"', "LUT_3D_SIZE 33"])
        data = [line for line in written[2:] if line]
        self.assertEqual((len(data), data[32], data[-1]), (33 ** 3, "0 0 1", "1 1 1"))

        host.send({"type": "applied", "id": 0, "ok": True, "text": ""})
        self.wait_box(host, "BOX|information|Apply LUT|"
                            "The LUT has been entered in Kestrane (Main):\\n%KestraneRoot%/LUTs/main.cube")

        new = self.dir / "out" / "new.cube"
        new.parent.mkdir()
        self.command("answer New file …", f"answer {new}", "click apply 0")
        self.assertEqual(host.expect(lambda m: m["type"] == "apply"),
                         {"type": "apply", "id": 2, "cam": "CamMain", "lut": str(new)})
        self.assertIn(f"DIALOG|Save LUT|{root / 'LUTs' / 'CamMain-Show.cube'}", host.stderr().splitlines())
        self.assertTrue(new.read_text().startswith('TITLE "new"'))
        host.send({"type": "applied", "id": 2, "ok": False, "text": "Camera busy"})
        self.wait_box(host, "BOX|warning|Apply LUT|Kestrane did not accept the LUT:\\nCamera busy")

        # Kestrane goes away before it answers: no box, bye, exit 0.
        self.command("answer Overwrite", "click apply 0")
        self.assertEqual(host.expect(lambda m: m["type"] == "apply")["id"], 3)
        before = len(boxes(host))
        self.finish(host)
        self.assertEqual(len(boxes(host)), before)
        self.assertEqual(boxes(host).count(question), 4)

    def test_a_new_file_typed_over_an_existing_lut_asks_first(self):
        root, host = self.driven()
        self.start(host, [{"id": "CamMain", "name": "Main", "lut": "main.cube"}])
        self.assertEqual(host.next(), context_log("", 1))
        grade = root / "LUTs" / "grade.cube"
        grade.parent.mkdir(exist_ok=True)
        grade.write_text(SWAP)
        apply = "BOX|question|Apply LUT|Overwrite main.cube or write to a new file?"
        replace = "BOX|warning|Save LUT|grade.cube already exists.\\nDo you want to replace it?"
        dialogs = lambda: [line for line in host.stderr().splitlines() if line.startswith("DIALOG|")]

        # No leaves the dialog open, and Cancel there writes and sends nothing.
        self.command("answer New file …", "answer grade", "answer No", "answer", "click apply 0")
        until(lambda: len(dialogs()) == 2, what="the dialog a second time after No")
        self.assertEqual(boxes(host), [apply, replace])
        self.assertEqual(grade.read_text(), SWAP)

        self.command("answer New file …", "answer grade", "answer Yes", "click apply 0")
        self.assertEqual(host.expect(lambda m: m["type"] == "apply"),
                         {"type": "apply", "id": 1, "cam": "CamMain", "lut": str(grade)})
        self.assertTrue(grade.read_text().startswith('TITLE "grade"'))
        self.finish(host)
        self.assertEqual(boxes(host), [apply, replace, apply, replace])

    def test_the_default_file_is_written_at_once_under_a_safe_name(self):
        root, host = self.driven()
        self.start(host, [{"id": "CamMain"}, {"id": "../up"}])
        self.assertEqual(host.next(), context_log("", 2))
        self.command("click apply 0", "click apply 1")
        first = host.expect(lambda m: m["type"] == "apply")
        second = host.expect(lambda m: m["type"] == "apply")
        data = root / "LUTs"
        self.assertEqual((first["cam"], first["lut"]), ("CamMain", str(data / "CamMain-Show.cube")))
        self.assertEqual((second["cam"], second["lut"]), ("../up", str(data / "___up-Show.cube")))
        self.assertEqual(sorted(p.name for p in data.iterdir()), ["CamMain-Show.cube", "___up-Show.cube"])
        self.assertFalse((root / "up-Show.cube").exists())
        self.finish(host)
        self.assertEqual(boxes(host), [])


if __name__ == "__main__":
    unittest.main()
