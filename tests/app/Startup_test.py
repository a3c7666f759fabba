"""The program's start-up as Kestrane sees it: the card sets are read before the host's start is taken."""

import unittest

from Tintrel_test import NO_CAMERAS, Program, boxes


class Startup(Program):
    def test_an_unreadable_card_set_file_is_kept_and_the_start_still_taken(self):
        root = self.root()
        (root / "LUTs").mkdir()
        (root / "LUTs" / "CardSets.json").write_text("{not json", "utf-8")
        host = self.integrated(root)
        host.send({"type": "start", "lang": "fr", "menuSize": 0, "context": {"cams": []}})
        self.finish(host, NO_CAMERAS)
        warnings = boxes(host)
        self.assertEqual(len(warnings), 1, warnings)
        self.assertTrue(warnings[0].startswith("BOX|warning|Tintrel|"), warnings[0])
        self.assertEqual((root / "LUTs" / "CardSets.unreadable.json").read_text("utf-8"), "{not json")
        self.assertFalse((root / "LUTs" / "CardSets.json").exists())
        self.assertEqual(self.settings(root), {"lang": "fr", "monitor": 1, "menuSize": 0, "noMoveAsk": False})


if __name__ == "__main__":
    unittest.main()
