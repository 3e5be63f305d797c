"""A page's data folder as its program reads it: the files packed from its data folder, opened,
measured, read and sought as the engine does on the desktop, and the paths that name no file
failing as they fail there (tests/web/apps/data_files.cpp)."""

import os
import unittest

import harness

OUTPUT_LIMIT_SECONDS = 20

EXPECTED = [
    "data folder: data/",
    'data/a.txt: 5 bytes "hello"',
    '/data/a.txt: 5 bytes "hello"',
    'data/sub/../a.txt: 5 bytes "hello"',
    './data//a.txt: 5 bytes "hello"',
    'data/sub/b.txt: 10 bytes "0123456789"',
    'data/sub/empty.bin: 0 bytes ""',
    'data/\u00fcn\u00ef.txt: 8 bytes "accented"',
    "data/sub: not a regular file",
    "data: not a regular file",
    "data/missing.txt: not found",
    "data/a.txt/x: not found",
    "nowhere/a.txt: not found",
    ": not found",
    'data/sub/b.txt: pieces "0123" 0 "6789" "" at end 1, before the start 0',
    "done",
]


class DataFolderPage(harness.PageTestCase):
    def test_the_program_reads_its_packed_data_folder(self):
        b = self.browser
        b.open(self.server.url("web_data_files.html"))
        self.assertTrue(b.wait_for("return Module.output.indexOf('done') >= 0",
                                   OUTPUT_LIMIT_SECONDS), b.output())
        self.assertEqual(b.output(), EXPECTED)

    def test_a_page_whose_data_holds_no_ogg_stream_carries_no_ogg_decoder(self):
        # The symbol maps name what each page's code holds.
        with open(os.path.join(harness.BUILD, "web_data_files.js.symbols")) as names:
            self.assertNotIn("stb_vorbis", names.read())
        with open(os.path.join(harness.BUILD, "web_ogg_sound.js.symbols")) as names:
            self.assertIn("stb_vorbis", names.read())


if __name__ == "__main__":
    unittest.main()
