"""The page of a test application that plays an Ogg Vorbis sound and streams a two-second Ogg
track: both load in the browser as on the desktop, and the track plays to its end, which it
reaches only through the refills of the page's main loop. The browser may play sound without a
click here, so that the track's time passes."""

import harness

REPORT_LIMIT_SECONDS = 20


class OggSoundPage(harness.PageTestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = harness.WebServer()
        cls.browser = harness.Browser(
            extra_arguments=("--autoplay-policy=no-user-gesture-required",))

    def test_ogg_sound_loads_and_streamed_music_plays_to_its_end(self):
        b = self.browser
        b.open(self.server.url("web_ogg_sound.html"))
        self.assertTrue(b.wait_for("return Module.output.length >= 4", REPORT_LIMIT_SECONDS),
                        b.output())
        self.assertEqual(b.output(),
                         ["sound loaded", "music 0", "music state 0", "music streaming 0"])
        console = [entry["message"] for entry in b.log()]
        self.assertFalse([m for m in console if "Cannot load" in m or "rror" in m], console)
