#!/usr/bin/python3
"""Makes the interface pictures, the font strip, the sounds and the game's
icon in medien/ (the icon from the rose motif that tools/motifs/ made).

Run with Debian's python3 (numpy, Pillow), sox and oggenc installed
(scripts/install-deps.sh --tools). Every run writes the same bytes.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from ui import app_icon, backdrops, font_strip, icons, sounds, widgets, window_menu  # noqa: E402


def main():
    backdrops.background()
    backdrops.congratulations_plate()
    backdrops.menu_table()
    font_strip.build()
    icons.symbols()
    icons.titles()
    widgets.knob()
    widgets.track()
    widgets.progress_bar()
    widgets.progress_stripe()
    widgets.buttons()
    window_menu.mini_screen()
    window_menu.mini_window()
    window_menu.window_corner()
    for make in sounds.ALL:
        make()
    app_icon.build()


if __name__ == "__main__":
    main()
