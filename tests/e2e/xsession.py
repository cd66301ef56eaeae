"""What the desktop tests share: a private configuration whose output folder is a temporary one,
an X server without a screen on a display it picks itself, and the environment the program
runs in there."""
import os
import subprocess


class Checks:
    """Says each check as it is made; failures keeps those that failed."""

    def __init__(self):
        self.failures = []

    def __call__(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            self.failures.append(what)


def make_home(work, product):
    """A configuration folder (no fast run to a main movie) and an output folder below work."""
    out = os.path.join(work, "out")
    os.makedirs(os.path.join(work, "config", "Quarn"))
    os.makedirs(out)
    with open(os.path.join(work, "config", "Quarn", product + ".conf"), "w") as conf:
        conf.write(f"[General]\nNeedFast=0\n[Output]\nOutput%20Folder={out}/\n")
    return out


def start_xvfb(size):
    """Xvfb on a free display, named once it accepts connections (a busy machine's slow start
    or another server on a guessed number cannot make the program start without a display).
    Returns the server and the display, or the server and None when it did not start."""
    ready_read, ready_write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(ready_write), "-screen", "0", size + "x24", "-nolisten", "tcp"],
                              pass_fds=(ready_write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(ready_write)
    with os.fdopen(ready_read) as ready:
        number = ready.readline().strip()
    return server, (f":{number}" if number else None)


def program_env(display, work, lang, scale=1):
    """The program's environment on display: its own configuration and home, the language."""
    env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=work, LANG=lang,
               QT_SCALE_FACTOR=str(scale))
    for name in ("QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES", "LANGUAGE"):
        env.pop(name, None)
    # Under AddressSanitizer: libxkbcommon-x11 (loaded by Qt's X11 platform) hands strndup a
    # length-bounded key name without a terminating zero, which strict string checks report
    # though strndup reads no further than the length it was given.
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("strict_string_checks=1", "strict_string_checks=0")
    return env
