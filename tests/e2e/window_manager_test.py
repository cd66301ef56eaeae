#!/usr/bin/env python3
"""The program's dialogs in a person's hands under a real window manager (openbox, icewm) on an
X display (Xvfb), driven with xdotool at 100 % or 200 %: a drop-down list opens below its field
and the click that opens it chooses nothing; a row clicked is the choice, and the output
settings dialog opens on it again; a quick click on a dialog's surface does not glue the dialog
to the pointer; a range typed key by key (start 10 s, end 30 s) raises no box and converts
20 seconds.

  window_manager_test.py --program quarn-dvd --probe media_probe --disc DIR --product NAME
                         --wm openbox [--lang zh_CN.UTF-8] [--scale 2] [--shots DIR]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import xsession


def run(*args, env=None, check=True):
    return subprocess.run(args, env=env, check=check, capture_output=True, text=True).stdout


class Desktop:
    def __init__(self, env, scale, shots):
        self.env, self.scale, self.shots, self.count = env, scale, shots, 0

    def x(self, *args, check=True):
        return run("xdotool", *args, env=self.env, check=check)

    def find(self, name, timeout=30):
        """The program's window whose title matches name (matched here: xdotool's own name
        search misses titles in Chinese)."""
        end = time.time() + timeout
        while True:
            for window in self.x("search", "--onlyvisible", "--classname", "quarn-dvd", check=False).split():
                title = self.x("getwindowname", window, check=False).strip()
                if re.search(name, title):
                    return window
            if time.time() >= end:
                return None
            time.sleep(0.2)

    def geometry(self, window):
        out = self.x("getwindowgeometry", window)
        x, y = map(int, re.search(r"Position: (-?\d+),(-?\d+)", out).groups())
        w, h = map(int, re.search(r"Geometry: (\d+)x(\d+)", out).groups())
        return x, y, w, h

    def windows(self):
        """Every mapped top-level window of the program: (id, x, y, w, h)."""
        found = []
        for window in self.x("search", "--onlyvisible", "--classname", "quarn-dvd", check=False).split():
            try:
                found.append((window,) + self.geometry(window))
            except (subprocess.CalledProcessError, AttributeError):
                pass  # gone meanwhile
        return found

    def click(self, origin, x, y, pause=0.4):
        """A click at (x, y) of the layout (100 % pixels) of the window at origin."""
        s = self.scale
        self.x("mousemove", str(origin[0] + x * s), str(origin[1] + y * s))
        time.sleep(0.15)
        self.x("click", "1")
        time.sleep(pause)

    def shot(self, name):
        self.count += 1
        path = os.path.join(self.shots, f"{self.count:02d}-{name}.png")
        run("import", "-window", "root", path, env=self.env)
        return path

    def crop(self, origin, rect):
        """The pixels of a rectangle of the layout, as a text digest."""
        s = self.scale
        path = self.shot("field")
        x, y, w, h = (v * s for v in rect)
        return run("convert", path, "-crop", f"{w}x{h}+{origin[0] + x}+{origin[1] + y}", "+repage", "-format", "%#",
                   "info:")


def main():
    parser = argparse.ArgumentParser()
    for name in ("--program", "--probe", "--disc", "--product", "--wm"):
        parser.add_argument(name, required=True)
    parser.add_argument("--lang", default="en_US.UTF-8")
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--shots", default=None, help="keep the screenshots in this folder")
    a = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "convert", a.wm):
        if not shutil.which(tool):
            print(f"{tool} is missing (scripts/install-deps.sh installs it)")
            return 1
    chinese = a.lang.startswith("zh")
    texts = {
        "output": "输出设置..." if chinese else "^Output Settings...$",
        "range": "转换设置" if chinese else "^Conversion Settings$",
        "done": "^信息$" if chinese else "^Information$",
        "boxes": "^(警告|错误)$" if chinese else "^(Warning|Error)$",
    }

    work = tempfile.mkdtemp(prefix="quarn-wm-")
    shots = a.shots or work
    os.makedirs(shots, exist_ok=True)
    out = xsession.make_home(work, a.product)
    server, display = xsession.start_xvfb("1280x800" if a.scale == 1 else "2560x1600")
    if display is None:
        print("FAIL Xvfb did not start")
        server.kill()
        return 1
    env = xsession.program_env(display, work, a.lang, a.scale)
    wm = subprocess.Popen([a.wm], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    d = Desktop(env, a.scale, shots)
    program = None
    check = xsession.Checks()

    try:
        program = subprocess.Popen([a.program, a.disc], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        main_window = d.find(a.product)
        check(main_window is not None, f"the main window appears under {a.wm}")
        if main_window is None:
            return 1
        time.sleep(3)
        origin = d.geometry(main_window)[:2]

        # The output settings dialog; its profile list opened with a click on the arrow.
        d.click(origin, 255, 70, pause=1.0)
        dialog = d.find(texts["output"], 10)
        check(dialog is not None, "the output settings dialog opens")
        if dialog is None:
            d.shot("no-dialog")
            return 1
        time.sleep(0.5)
        dx, dy, dw, dh = d.geometry(dialog)
        field = (312, 70, 300, 14)  # the profile list's text
        before = d.crop((dx, dy), field)
        others = {w[0] for w in d.windows()}
        d.click((dx, dy), 632, 76, pause=1.0)
        d.shot("list-open")
        popups = [w for w in d.windows() if w[0] not in others and w[0] != dialog]
        check(len(popups) == 1, f"the click opens one list ({len(popups)})")
        if popups:
            _, px, py, pw, ph = popups[0]
            s = a.scale
            check(abs(px - (dx + 310 * s)) <= 2 * s and abs(py - (dy + 86 * s)) <= 2 * s,
                  f"the list stands right below its field: at {px},{py}, the field's foot at {dx + 310 * s},{dy + 86 * s}")
            check(d.crop((dx, dy), field) == before, "the click that opened the list chose nothing")
            # A row clicked: the last one, whatever it is.
            d.x("mousemove", str(px + pw // 2), str(py + ph - 8 * s))
            time.sleep(0.4)
            d.x("click", "1")
            time.sleep(0.8)
            chosen = d.crop((dx, dy), field)
            check(chosen != before, "a click on a row chooses it")

            # A quick click a pixel off the folder field does not move the dialog, then or later.
            d.x("mousemove", str(dx + 309 * s), str(dy + 287 * s), "mousedown", "1", "mouseup", "1")
            time.sleep(0.2)
            d.x("mousemove", str(dx + 500 * s), str(dy + 200 * s))
            time.sleep(0.6)
            d.x("mousemove", str(dx + 200 * s), str(dy + 100 * s))
            time.sleep(0.6)
            check(d.geometry(dialog)[:2] == (dx, dy), "a quick click leaves the dialog where it was")

            d.click((dx, dy), 381, 323, pause=1.0)  # OK
            check(d.find(texts["output"], 1) is None, "OK closes the dialog")
            d.click(origin, 255, 70, pause=1.0)
            again = d.find(texts["output"], 10)
            check(again is not None, "the dialog opens again")
            if again:
                ax, ay = d.geometry(again)[:2]
                check(d.crop((ax, ay), field) == chosen, "it opens on the profile chosen")
                d.click((ax, ay), 501, 323, pause=0.8)  # Cancel

        # The movie from the disc's menu, then Start: the range dialog.
        d.x("windowfocus", "--sync", main_window, check=False)
        for key in ("Down", "Return"):
            d.x("key", key)
            time.sleep(0.8)
        time.sleep(2)
        d.click(origin, 465, 448, pause=1.0)
        ranged = d.find(texts["range"], 10)
        check(ranged is not None, "Start opens the range dialog")
        if ranged:
            rx, ry = d.geometry(ranged)[:2]
            d.click((rx, ry), 30, 187)  # start and end
            boxes = 0
            for field_x, digits in ((95, "00"), (140, "00"), (185, "10"), (330, "00"), (375, "0"), (420, "30")):
                d.click((rx, ry), field_x + 15, 247, pause=0.2)
                d.x("key", "Home", "shift+End", "Delete")
                for digit in digits:
                    d.x("key", digit)
                    time.sleep(0.35)
                    if d.find(texts["boxes"], 0.2):
                        boxes += 1
                        d.x("key", "Return")
            d.shot("range-typed")
            check(boxes == 0, f"typing the range raises no box ({boxes})")
            d.click((rx, ry), 193, 313, pause=1.0)  # OK
            done = d.find(texts["done"], 180)
            check(done is not None, "the conversion ends with its message")
            if done:
                d.shot("done")
                x, y, w, h = d.geometry(done)
                d.x("mousemove", str(x + w // 2), str(y + h - 30 * a.scale), "click", "1")
            files = os.listdir(out)
            check(len(files) == 1, f"one file written: {files}")
            if files:
                probe = run(a.probe, os.path.join(out, files[0]))
                video = re.search(r"video .* ([\d.]+) s", probe)
                # The last profile copies the disc as it is: from the key frame before the start
                # to the one after the end (groups of 18 pictures here, 0.6 s).
                copied = "mpeg2video" in probe
                low, high = (19.8, 21.3) if copied else (19.8, 20.2)
                check(video is not None and low <= float(video.group(1)) <= high,
                      f"the typed range's 20 s: {video.group(1) if video else probe}")
                check(copied, f"the last profile copies the disc's own picture: {probe}")
                if files[0].endswith(".mkv"):
                    # The last profile, a media library's file: the dialog chose every track.
                    tracks = [line.split()[0] for line in probe.splitlines() if line.startswith(("audio ", "subtitle "))]
                    check(tracks == ["audio", "audio", "subtitle", "subtitle"],
                          f"every sound track and every subtitle kept: {tracks}")
    finally:
        if program:
            program.kill()
        wm.kill()
        server.kill()
        if not a.shots:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
