"""The README's pictures are what the game draws now: each is made again by
the picture tool and must equal the committed file byte for byte."""

import difflib
import os
import subprocess
import tempfile
import unittest

TOOL = os.environ["GAME_PICTURE"]
COMMITTED = os.environ["GAME_PICTURES_DIR"]


class Pictures(unittest.TestCase):
    def test_the_committed_pictures_are_what_the_tool_draws(self):
        for picture in ("combat", "title"):
            with self.subTest(picture), tempfile.TemporaryDirectory(prefix="vornal-picture-") as scratch:
                drawn = os.path.join(scratch, picture + ".svg")
                subprocess.run([TOOL, picture, drawn], check=True)
                with open(drawn) as f:
                    now = f.read()
                with open(os.path.join(COMMITTED, picture + ".svg")) as f:
                    committed = f.read()
                difference = "".join(list(difflib.unified_diff(committed.splitlines(True), now.splitlines(True),
                                                               "committed", "drawn now"))[:40])
                self.assertTrue(now == committed,
                                f"docs/{picture}.svg is out of date (cmake --build build --target pictures):\n"
                                + difference)


if __name__ == "__main__":
    unittest.main()
