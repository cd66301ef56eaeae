#!/usr/bin/env python3
"""The whole program on an X display (Xvfb), driven with a real X input tool (xdotool):
start quarn-dvd on a fixture disc, find its window and the status window, check the cut-out
shape and the picture in the video area, play the movie from the disc's menu with the keyboard,
choose the second audio track in the navigation popup, convert a range typed into the range
dialog, answer
the success message, and probe the file: its length and the chosen track's tone. The desktop is
English unless --lang names another language.

  desktop_test.py --program quarn-dvd --probe media_probe --disc DIR --product NAME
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


def wait_window(name, env, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        out = run("xdotool", "search", "--onlyvisible", "--name", name, env=env, check=False).split()
        if out:
            return out[0]
        time.sleep(0.2)
    return None


def geometry(window, env):
    out = run("xdotool", "getwindowgeometry", window, env=env)
    x, y = map(int, re.search(r"Position: (-?\d+),(-?\d+)", out).groups())
    w, h = map(int, re.search(r"Geometry: (\d+)x(\d+)", out).groups())
    return x, y, w, h


def pixel(shot, x, y):
    out = run("convert", shot, "-format", "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]",
              "-crop", f"1x1+{x}+{y}", "info:")
    return tuple(int(v) for v in out.split(","))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--disc", required=True)
    parser.add_argument("--product", required=True)
    parser.add_argument("--shots", default=None, help="keep the screenshots in this folder")
    parser.add_argument("--lang", default="en_US.UTF-8", help="the desktop's language (zh_CN.UTF-8: Chinese)")
    a = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "convert"):
        if not shutil.which(tool):
            print(f"{tool} is missing (scripts/install-deps.sh installs it)")
            return 1

    work = tempfile.mkdtemp(prefix="quarn-desktop-")
    shots = a.shots or work
    out = xsession.make_home(work, a.product)
    server, display = xsession.start_xvfb("1280x800")
    if display is None:
        print("FAIL Xvfb did not start")
        server.kill()
        return 1
    env = xsession.program_env(display, work, a.lang)
    chinese = a.lang.startswith("zh")
    program = None
    check = xsession.Checks()

    try:
        program = subprocess.Popen([a.program, a.disc], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        main = wait_window(a.product, env)
        check(main is not None, "the main window appears")
        if main is None:
            return 1
        check(geometry(main, env) == (0, 0, 612, 496), "612 x 496 at the top-left corner")
        status = wait_window("^Status$", env)
        check(status is not None and geometry(status, env)[:2] == (612, 1), "the status window beside it")
        shot = os.path.join(shots, "1-menu.png")

        def screen():
            run("import", "-window", "root", shot, env=env)

        def colours():
            return int(run("convert", shot, "-crop", "560x260+20+100", "+repage", "-format", "%k", "info:"))

        # The menu shows (a slow machine takes its time).
        end = time.time() + 60
        screen()
        while colours() <= 50 and time.time() < end:
            time.sleep(0.5)
            screen()
        time.sleep(1)
        screen()
        check(pixel(shot, 1, 1) == (0, 0, 0), "the rounded corner is cut out (the screen shows through)")
        check(sum(pixel(shot, 306, 20)) > 150, "inside the shape the skin's title band shows")
        count = colours()
        check(count > 50, f"the video area shows the disc's picture ({count} colours)")

        # The keyboard drives the menu (the focus is on the window, not on the video area): Down
        # to the second button, Return plays the movie (title 2), whose colour bars replace the
        # menu's dark background.
        run("xdotool", "windowfocus", "--sync", main, env=env)
        for key in ("Down", "Return"):
            run("xdotool", "key", key, env=env)
            time.sleep(0.6)
        end = time.time() + 60
        screen()
        while sum(pixel(shot, 240, 150)) < 300 and time.time() < end:
            time.sleep(0.5)
            screen()
        check(sum(pixel(shot, 240, 150)) >= 300, "Down and Return at the menu play the movie")
        time.sleep(1)
        # The navigation popup: the audio submenu, its second track.
        run("xdotool", "mousemove", "125", "70", "click", "1", env=env)
        time.sleep(0.7)
        # The audio submenu (first item), then its second item, with the mouse as a user does.
        run("xdotool", "mousemove", "140", "92", env=env)
        time.sleep(0.8)
        run("xdotool", "mousemove", "250", "92", "mousemove", "265", "114", env=env)
        time.sleep(0.5)
        run("xdotool", "click", "1", env=env)
        time.sleep(1)
        run("import", "-window", "root", os.path.join(shots, "2-movie.png"), env=env)

        # Start: the range dialog, OK (from the playing second to the title's end).
        run("xdotool", "mousemove", "465", "448", "click", "1", env=env)
        dialog = wait_window("转换设置" if chinese else "^Conversion Settings$", env, 10)
        check(dialog is not None, "the range dialog opens")
        if dialog:
            x, y, w, h = geometry(dialog, env)
            # A start typed key by key over the field's text (00:00:05); the end as offered, the
            # title's end. (An end typed key by key is window_manager_test.py's.)
            run("xdotool", "mousemove", str(x + 30), str(y + 187), "click", "1", env=env)
            time.sleep(0.3)
            for field_x, digits in ((95, "00"), (140, "00"), (185, "05")):
                run("xdotool", "mousemove", str(x + field_x + 15), str(y + 247), "click", "1", env=env)
                run("xdotool", "key", "Home", "shift+End", env=env)
                for digit in digits:
                    run("xdotool", "key", digit, env=env)
                    time.sleep(0.15)
            time.sleep(0.5)
            run("import", "-window", "root", os.path.join(shots, "3-range.png"), env=env)
            run("xdotool", "mousemove", str(x + 145 + 48), str(y + 300 + 13), "click", "1", env=env)  # OK
        done = wait_window("^信息$" if chinese else "^Information$", env, 180)
        check(done is not None, "the success message")
        if done:
            run("import", "-window", "root", os.path.join(shots, "4-done.png"), env=env)
            x, y, w, h = geometry(done, env)
            run("xdotool", "mousemove", str(x + w // 2), str(y + h - 30), "click", "1", env=env)  # OK
        files = [f for f in os.listdir(out) if f.endswith(".avi")]
        check(len(files) == 1 and "_Title02" in files[0], f"one file of title 2: {files}")
        if files:
            probe = run(a.probe, os.path.join(out, files[0]))
            print(probe.splitlines()[1] if len(probe.splitlines()) > 1 else probe)
            video = re.search(r"video .* ([\d.]+) s", probe)
            tone = re.search(r"tone (\d+) Hz", probe)
            # The typed range: from 00:00:05 to the title's end (60.06 s).
            check(video is not None and abs(float(video.group(1)) - 55.06) < 0.2, "the typed range's length (55 s)")
            check(tone is not None and abs(int(tone.group(1)) - 880) < 40, "the second track's tone (880 Hz)")
    finally:
        if program:
            program.kill()
        server.kill()
        if not a.shots:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
