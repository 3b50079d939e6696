"""Runs the built programs on a real X desktop and drives them as a user does.

A Desktop owns one Xvfb display with openbox and a trayer notification area, a fresh program
folder (a copy of the build's bin/) and a private home; it starts Kalvet and KalvetPatchwell from
that folder, sends real input events with xdotool and waits for what a user would see: a window
with a title, a file, a row in the catalogue. Every wait has a deadline. When a journey fails, a
screenshot of the screen, the programs' output and the program folder's text files are kept in the
artifacts folder.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

MAIN_TITLE = "Kalvet - Model Railroading Documentation Database System"
# Deadlines are generous: the suite must pass on two loaded cores, and a wait ends as soon as its
# condition holds.
DEFAULT_TIMEOUT = float(os.environ.get("KALVET_DESKTOP_TIMEOUT", "45"))


class JourneyFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise JourneyFailure(message)


def wait_until(what, probe, timeout=DEFAULT_TIMEOUT, interval=0.1):
    """Polls probe() until it returns a true value, which is returned; fails at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise JourneyFailure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def process_ended(pid):
    """True when process `pid` has ended (also when it waits, ended, for its parent to reap it)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(") ", 1)[1].startswith("Z")
    except OSError:
        return True


class Adopted:
    """A program that one of the journey's programs started (the update utility Kalvet hands over
    to): ended with the desktop as the journey's own programs are."""

    def __init__(self, pid):
        self.pid = pid

    def poll(self):
        return 0 if process_ended(self.pid) else None

    def _signal(self, number):
        try:
            os.kill(self.pid, number)
        except ProcessLookupError:
            pass

    def terminate(self):
        self._signal(signal.SIGTERM)

    def kill(self):
        self._signal(signal.SIGKILL)

    def wait(self, timeout=None):
        deadline = time.monotonic() + (timeout if timeout is not None else 1e9)
        while not process_ended(self.pid):
            if time.monotonic() > deadline:
                raise subprocess.TimeoutExpired(str(self.pid), timeout)
            time.sleep(0.05)
        return 0


class Desktop:
    def __init__(self, journey, bin_dir, artifacts_dir, config=None):
        self.journey = journey
        self.bin_dir = bin_dir
        self.artifacts = os.path.join(artifacts_dir, journey)
        self.root = tempfile.mkdtemp(prefix="kalvet-desktop-%s-" % journey)
        self.folder = os.path.join(self.root, "program")
        self.home = os.path.join(self.root, "home")
        self.processes = []      # (name, Popen), programs and desktop, ended in reverse order
        self.outputs = []        # files holding the programs' output
        self.display = None
        shutil.copytree(bin_dir, self.folder, symlinks=True)
        for sub in ("config", "data", "cache", "run", "tmp"):
            os.makedirs(os.path.join(self.home, sub), mode=0o700)
        self.env = dict(os.environ)
        for key in ("LC_ALL", "LC_TIME", "LC_NUMERIC", "LANGUAGE", "QT_QPA_PLATFORM", "KALVET_BOX_LOG", "KALVET_SPLASH_MS", "KALVET_STARTUP_LOG",
                    "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY"):
            self.env.pop(key, None)
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "TMPDIR": os.path.join(self.home, "tmp"),
            "TZ": "UTC",
            # A user in the United States: dates read M/d/yyyy, prices with a decimal point.
            "LANG": "en_US.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "NO_AT_BRIDGE": "1",
        })
        self._install_browser()
        if config is not None:
            self.write_config(config)
        # The tooltip library registers itself, as the installer does.
        self.run([os.path.join(self.folder, "hoverly-register"), os.path.join(self.folder, "libHoverly.so")])

    # --- the desktop -------------------------------------------------------------------------

    def _install_browser(self):
        """The account's web browser, as a user has one: the desktop's opener (xdg-open) hands it
        web links and HTML pages, and it writes what it was given into browser.log of the home.
        Without it the opener finds no program for a page, and a box saying so would come up at
        whatever moment the opener gives up."""
        script = os.path.join(self.home, "browser")
        with open(script, "w") as out:
            out.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" >> '%s'\n" % self.browser_log())
        os.chmod(script, 0o755)
        applications = os.path.join(self.home, "data", "applications")
        os.makedirs(applications)
        kinds = ["text/html", "x-scheme-handler/http", "x-scheme-handler/https"]
        with open(os.path.join(applications, "journey-browser.desktop"), "w") as out:
            out.write("[Desktop Entry]\nType=Application\nName=Browser\nExec=%s %%u\nMimeType=%s;\n"
                      % (script, ";".join(kinds)))
        with open(os.path.join(self.home, "config", "mimeapps.list"), "w") as out:
            out.write("[Default Applications]\n" + "".join("%s=journey-browser.desktop\n" % k for k in kinds))

    def browser_log(self):
        return os.path.join(self.home, "browser.log")

    def browsed(self):
        """What the browser has been given so far, one link or file per line."""
        if not os.path.exists(self.browser_log()):
            return []
        with open(self.browser_log(), encoding="utf-8", errors="replace") as log:
            return log.read().splitlines()

    def _start_xvfb(self):
        """Starts Xvfb on a free display. KALVET_DESKTOP_DISPLAYS=first-last keeps to a range of
        displays (first free one wins); otherwise the server picks a free one itself."""
        wanted = os.environ.get("KALVET_DESKTOP_DISPLAYS", "")
        candidates = [None]
        if wanted:
            first, _, last = wanted.partition("-")
            candidates = list(range(int(first), int(last or first) + 1))
        for number in candidates:
            read_fd, write_fd = os.pipe()
            args = ["Xvfb"] + ([":%d" % number] if number is not None else []) + [
                "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"]
            log = open(os.path.join(self.root, "xvfb.log"), "ab")
            proc = subprocess.Popen(args, pass_fds=(write_fd,), stdout=log, stderr=subprocess.STDOUT)
            os.close(write_fd)
            with os.fdopen(read_fd) as ready:
                line = ready.readline().strip()   # written once the server accepts clients
            if line.isdigit():
                self.processes.append(("Xvfb", proc))
                return ":" + line
            proc.wait(timeout=30)
        raise JourneyFailure("no free X display for Xvfb (%s)" % (wanted or "any"))

    def start(self):
        self.display = self._start_xvfb()
        self.env["DISPLAY"] = self.display
        self.spawn("openbox", ["openbox", "--sm-disable"])
        wait_until("the window manager",
                   lambda: "window id" in self.output(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]))
        self.spawn("trayer", ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                              "--width", "160", "--heighttype", "pixel", "--height", "28",
                              "--SetDockType", "true", "--transparent", "false", "--expand", "false"])
        wait_until("the notification area", lambda: self.windows("^panel$", visible=False))
        return self

    def spawn(self, name, args, **kw):
        out = open(os.path.join(self.root, "%s.log" % name), "ab")
        self.outputs.append(out.name)
        proc = subprocess.Popen(args, env=self.env, stdout=out, stderr=subprocess.STDOUT, cwd=self.root,
                                start_new_session=True, **kw)
        self.processes.append((name, proc))
        return proc

    def adopt(self, name, window):
        """The process that shows `window`, started by one of the journey's programs: ended with
        the desktop. Returns it (poll() is None while it runs)."""
        pid = self.output(["xdotool", "getwindowpid", window]).strip()
        check(pid.isdigit(), "no process shows window %s" % window)
        proc = Adopted(int(pid))
        self.processes.append((name, proc))
        return proc

    def close(self, failed):
        if failed:
            self.keep_artifacts()
        for name, proc in reversed(self.processes):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    def keep_artifacts(self):
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts, exist_ok=True)
        if self.display:
            self.screenshot(os.path.join(self.artifacts, "screen.png"))
            with open(os.path.join(self.artifacts, "windows.txt"), "w") as f:
                f.write("".join("%s %s\n" % (w, self.window_name(w)) for w in self.windows(".")))
        for path in self.outputs + [os.path.join(self.root, "xvfb.log")]:
            if os.path.exists(path):
                shutil.copy(path, self.artifacts)
        for name in os.listdir(self.folder) if os.path.isdir(self.folder) else []:
            if name.endswith((".ini", ".txt", ".log")):
                shutil.copy(os.path.join(self.folder, name), self.artifacts)
        print("artifacts kept in", self.artifacts)

    # --- commands ----------------------------------------------------------------------------

    def run(self, args, check_status=True, **kw):
        result = subprocess.run(args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, **kw)
        if check_status and result.returncode != 0:
            raise JourneyFailure("%s failed (%d): %s" % (" ".join(args), result.returncode, result.stdout))
        return result.stdout

    def output(self, args):
        """A command's standard output alone (X error messages on its error output hold numbers
        that would read as window ids)."""
        return subprocess.run(args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True).stdout

    def screenshot(self, path):
        self.run(["import", "-window", "root", path], check_status=False)
        return path

    # --- programs ----------------------------------------------------------------------------

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def write_config(self, settings):
        """Writes config.ini's [Settings] as a user's earlier run would have left it. Before the
        program folder has its catalogue, the settings name none, and the program makes data.mdb
        (a catalogue they named that is missing is reported, never made anew)."""
        catalogue = self.path("data.mdb")
        lines = ["[Settings]", "Database=%s" % (catalogue if os.path.exists(catalogue) else "")]
        lines += ["%s=%s" % kv for kv in settings.items()]
        with open(self.path("config.ini"), "w") as f:
            f.write("\n".join(lines) + "\n")

    def start_kalvet(self, args=()):
        self.kalvet = self.spawn("Kalvet", [self.path("Kalvet")] + list(args))
        return self.kalvet

    def start_main(self, args=()):
        """Starts Kalvet and waits for its main window; returns the window."""
        self.start_kalvet(args)
        return self.wait_window("^%s$" % re.escape(MAIN_TITLE))

    def wait_exit(self, proc=None, timeout=DEFAULT_TIMEOUT):
        proc = proc or self.kalvet
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise JourneyFailure("the program did not end within %.0f s" % timeout)

    def check_running(self, proc=None):
        proc = proc or self.kalvet
        check(proc.poll() is None, "the program ended unexpectedly with status %s" % proc.poll())

    # --- windows and input -------------------------------------------------------------------

    def windows(self, title, visible=True):
        args = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--name", title]
        return [w for w in self.output(args).split() if w.isdigit()]

    def tree(self):
        """Every window on the screen, also those nested deeper than xdotool searches (an icon in
        the notification area) and popups: dicts of id, name, x, y (on the screen), width, height."""
        line = re.compile(r'^\s*(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \(.*\)\s+(\d+)x(\d+)[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+)\s*$')
        found = []
        for text in self.output(["xwininfo", "-root", "-tree"]).splitlines():
            m = line.match(text)
            if m:
                found.append({"id": str(int(m.group(1), 16)), "name": m.group(2) or "", "width": int(m.group(3)),
                              "height": int(m.group(4)), "x": int(m.group(5)), "y": int(m.group(6))})
        return found

    def new_window(self, known, timeout=DEFAULT_TIMEOUT):
        """Waits for a visible window that is not one of `known` (ids); returns it."""
        return wait_until("a new window", lambda: [w for w in self.windows(".") if w not in known], timeout)[-1]

    def viewable(self, window):
        return "IsViewable" in self.output(["xwininfo", "-id", window])

    def window_name(self, window):
        return self.output(["xdotool", "getwindowname", window]).strip()

    def wait_window(self, title, timeout=DEFAULT_TIMEOUT):
        """Waits for a visible window whose title matches the regular expression `title`."""
        def probe():
            self.check_running_or_none()
            return self.windows(title)
        return wait_until("a window titled /%s/" % title, probe, timeout)[-1]

    def wait_no_window(self, title, timeout=DEFAULT_TIMEOUT):
        wait_until("no window titled /%s/" % title, lambda: not self.windows(title), timeout)

    def check_running_or_none(self):
        kalvet = getattr(self, "kalvet", None)
        if kalvet is not None and kalvet.poll() is not None and kalvet.returncode != 0:
            raise JourneyFailure("the program ended with %s" % (
                "signal %d" % -kalvet.returncode if kalvet.returncode < 0 else "status %d" % kalvet.returncode))

    def activate(self, window):
        """Makes `window` the active window and waits until the keyboard focus is in it and stays
        there: the window manager may still be moving the focus between a new dialog and its
        owner, and a key that reaches the owner while the dialog is modal is dropped."""
        held = [0]

        def focused():
            if self.output(["xdotool", "getactivewindow"]).strip() != window:
                self.run(["xdotool", "windowactivate", window], check_status=False)
                held[0] = 0
            elif self.output(["xdotool", "getwindowfocus", "-f"]).strip() == window:
                held[0] += 1
            else:
                held[0] = 0
            return held[0] >= 3
        wait_until("window %s to hold the keyboard focus" % window, focused, timeout=15)

    def key(self, window, *keys):
        """Activates `window` and presses the keys (xdotool names: Return, alt+f, ctrl+n)."""
        self.activate(window)
        self.run(["xdotool", "key", "--clearmodifiers", "--delay", "60"] + list(keys))

    def type(self, window, text):
        self.activate(window)
        self.run(["xdotool", "type", "--clearmodifiers", "--delay", "30", text])

    def geometry(self, window):
        out = self.output(["xdotool", "getwindowgeometry", "--shell", window])
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, window, x, y, button=1, repeat=1):
        """Clicks at (x, y) of the client area of `window` with the real pointer."""
        self.activate(window)
        wx, wy, _, _ = self.geometry(window)
        self.run(["xdotool", "mousemove", "--sync", str(wx + x), str(wy + y)])
        self.run(["xdotool", "click", "--repeat", str(repeat), "--delay", "80", str(button)])

    def menu(self, window, *keys):
        """Opens a menu by its accelerator and picks entries by theirs: menu(w, "alt+f", "x")."""
        self.key(window, keys[0])
        for k in keys[1:]:
            wait_until("the open menu", lambda: self.output(["xdotool", "getactivewindow"]).strip() != "",
                       timeout=5)
            self.run(["xdotool", "key", "--clearmodifiers", k])

    def answer(self, title, *keys, timeout=DEFAULT_TIMEOUT):
        """Waits for a box titled `title` (a regular expression), presses keys in it and waits for
        it to close."""
        box = self.wait_window(title, timeout)
        self.key(box, *keys)
        wait_until("the box /%s/ to close" % title, lambda: box not in self.windows(title))
        return box

    def box_text(self, box, title):
        """The text of a message box, as Ctrl+C in it copies it (with its title) to the clipboard."""
        self.key(box, "ctrl+c")

        def copied():
            text = self.output(["xclip", "-o", "-selection", "clipboard"])
            return text if title in text else None
        return wait_until("the text of the box /%s/ on the clipboard" % title, copied, timeout=15)

    # --- files ---------------------------------------------------------------------------------

    def wait_file(self, path, predicate=lambda text: True, timeout=DEFAULT_TIMEOUT, what=None):
        def probe():
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                return None
            return text if predicate(text) else None
        return wait_until(what or "the file %s" % path, probe, timeout)

    def settings(self):
        values = {}
        try:
            with open(self.path("config.ini"), encoding="utf-8", errors="replace") as f:
                for line in f:
                    if "=" in line:
                        k, v = line.rstrip("\r\n").split("=", 1)
                        values[k] = v
        except OSError:
            pass
        return values

    def sql(self, query):
        """Rows of a query on the catalogue, read with the stock sqlite3 tool."""
        out = self.run(["sqlite3", "-readonly", "-separator", "\t", self.path("data.mdb"), query],
                       check_status=False)
        if "Error" in out or "locked" in out:
            return None
        return [line.split("\t") for line in out.splitlines()]

    def wait_rows(self, query, predicate, timeout=DEFAULT_TIMEOUT, what=None):
        def probe():
            rows = self.sql(query)
            return rows if rows is not None and predicate(rows) else None
        return wait_until(what or "rows of '%s'" % query, probe, timeout)
