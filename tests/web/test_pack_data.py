"""web/pack_data.py on folders made for each case: the pack's listing and bytes as the page reads
them, and the link options it writes, with the Ogg Vorbis decoder, and its functions in the list
Asyncify leaves alone, asked for exactly when a file starts an Ogg stream."""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACK = os.path.join(ROOT, "web", "pack_data.py")
VORBIS_OPTION = "-Wl,--undefined=hurlbane_vorbis_library"
BASE_LIST = "# a comment\nstbi*\n\nogg: stb_vorbis*\ndlmalloc\n"


def read_pack(data):
    """The pack's files as {name: bytes}, read as web/data_folder_pre.js.in reads them."""
    (listing_bytes,) = struct.unpack_from("<I", data)
    listing = json.loads(data[4:4 + listing_bytes].decode("utf-8"))
    files, offset = {}, 4 + listing_bytes
    for name, size in listing:
        files[name] = data[offset:offset + size]
        offset += size
    assert offset == len(data), "bytes after the last file"
    return files


class PackData(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="hurlbane-pack-")
        self.folder = os.path.join(self.work, "data")
        os.makedirs(self.folder)

    def tearDown(self):
        shutil.rmtree(self.work)

    def put(self, name, content):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(content)

    def pack(self):
        """Runs the packer; answers (files, the options besides the Asyncify list's, that list)."""
        out = os.path.join(self.work, "page.data")
        options = os.path.join(self.work, "page.rsp")
        base = os.path.join(self.work, "asyncify_remove.txt")
        with open(base, "w") as list_file:
            list_file.write(BASE_LIST)
        subprocess.run([sys.executable, PACK, self.folder, out, options, base], check=True)
        with open(out, "rb") as packed, open(options) as link:
            files, lines = read_pack(packed.read()), link.read().splitlines()
        page_list = options + ".asyncify_remove"
        self.assertEqual(lines[0], "-sASYNCIFY_REMOVE=@" + page_list)
        with open(page_list) as names:
            return files, lines[1:], names.read().splitlines()

    def test_every_file_below_the_folder_is_packed_with_its_bytes(self):
        files = {
            "font.png": b"\x89PNG\r\n\x1a\n",
            "levels/one.txt": "caf\u00e9\n".encode("utf-8"),
            "levels/deep/two.bin": bytes(range(256)) * 3,
            "\u00fcn\u00ef.txt": b"named in UTF-8",
            ".hidden": b"kept",
            "empty.txt": b"",
        }
        for name, content in files.items():
            self.put(name, content)
        os.makedirs(os.path.join(self.folder, "no_files_here"))
        packed, options, _ = self.pack()
        self.assertEqual(packed, files)
        self.assertEqual(options, [])

    def test_an_empty_folder_packs_to_an_empty_listing(self):
        packed, options, _ = self.pack()
        self.assertEqual(packed, {})
        self.assertEqual(options, [])

    def test_the_ogg_decoder_is_linked_when_a_file_starts_an_ogg_stream(self):
        cases = [
            ("an Ogg file", {"music.ogg": b"OggS\x00\x02rest"}, True),
            ("Ogg named .wav", {"sounds/blip.wav": b"OggS\x00\x02"}, True),
            ("WAV only", {"blip.wav": b"RIFF....WAVE"}, False),
            ("named .ogg, not Ogg", {"fake.ogg": b"RIFF....WAVE"}, False),
            ("the tag inside a file", {"notes.txt": b"see OggS"}, False),
        ]
        for name, files, ogg in cases:
            with self.subTest(name):
                shutil.rmtree(self.folder)
                os.makedirs(self.folder)
                for file_name, content in files.items():
                    self.put(file_name, content)
                _, options, names = self.pack()
                self.assertEqual(options, [VORBIS_OPTION] if ogg else [])
                self.assertEqual(names, ["stbi*", "stb_vorbis*", "dlmalloc"] if ogg else
                                 ["stbi*", "dlmalloc"])

    def test_a_missing_folder_is_refused_and_writes_nothing(self):
        out = os.path.join(self.work, "page.data")
        result = subprocess.run([sys.executable, PACK, os.path.join(self.work, "none"), out,
                                 out + ".rsp", out + ".list"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("usage", result.stderr)
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
