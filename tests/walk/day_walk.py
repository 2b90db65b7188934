#!/usr/bin/env python3
"""A day entered in ZELK as a person enters it, with the keyboard and the
mouse on a real X display (Xvfb, driven by xdotool).

The walk lays out a fresh application folder, starts the built ZELK in it and
goes through a whole day: pinyin initials in the food grid, the pick list by
keyboard and by mouse, a full name, amounts, every meal in the recipe mode
(带量食谱) on one day and in the ingredient-list mode (食材列表) on another,
全日 and its warning closed with Enter, a tab change, a save through the file
dialog, New and an open. After each step it reads the day tables of the
workspace (`Working/ZelkN_s.dat`, SQLite) and checks the rows, and at the end
that the program is still running and then ends when closed.

On a failure the screen is saved as walk-failure.png in the build folder.

    day_walk.py --build <build folder> [--keep] [--open-close | --save-close]
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dayfile  # noqa: E402
import xshot  # noqa: E402

SLOW = float(os.environ.get("ZELK_WALK_SLOW", "1"))  # a sanitized build is slower


class WalkFailure(Exception):
    pass


# ---- pinyin initials, as the program matches them --------------------------

RANGES = [(0xB0A1, 0xB0C4, 'A'), (0xB0C5, 0xB2C0, 'B'), (0xB2C1, 0xB4ED, 'C'), (0xB4EE, 0xB6E9, 'D'),
          (0xB6EA, 0xB7A1, 'E'), (0xB7A2, 0xB8C0, 'F'), (0xB8C1, 0xB9FD, 'G'), (0xB9FE, 0xBBF6, 'H'),
          (0xBBF7, 0xBFA5, 'J'), (0xBFA6, 0xC0AB, 'K'), (0xC0AC, 0xC2E7, 'L'), (0xC2E8, 0xC4C2, 'M'),
          (0xC4C3, 0xC5B5, 'N'), (0xC5B6, 0xC5BD, 'O'), (0xC5BE, 0xC6D9, 'P'), (0xC6DA, 0xC8BA, 'Q'),
          (0xC8BB, 0xC8F5, 'R'), (0xC8F6, 0xCBF9, 'S'), (0xCBFA, 0xCDD9, 'T'), (0xCDDA, 0xCEF3, 'W'),
          (0xCEF4, 0xD1B8, 'X'), (0xD1B9, 0xD4D0, 'Y'), (0xD4D1, 0xD7F9, 'Z')]


def initial(ch):
    try:
        b = ch.encode("gbk")
    except UnicodeEncodeError:
        return None
    if len(b) != 2 or b[1] < 0xA1:
        return None
    code = b[0] * 256 + b[1]
    for lo, hi, letter in RANGES:
        if lo <= code <= hi:
            return letter
    return None


def matches(names, typed):
    """The names whose GBK form carries the typed initials from its start."""
    pattern = typed.upper()
    out = []
    for name in names:
        try:
            gbk = name.encode("gbk")
        except UnicodeEncodeError:
            continue
        offsets, pos = {}, 0
        for ch in name:
            offsets[pos] = ch
            pos += len(ch.encode("gbk"))
        if all(2 * j in offsets and initial(offsets[2 * j]) == c for j, c in enumerate(pattern)):
            out.append(name)
    return out


def unique_initials(names, skip=()):
    """Initials that fit one food alone, and that food."""
    for name in names:
        if len(name) < 3 or len(name) > 8 or names.count(name) != 1 or name in skip:
            continue
        letters = [initial(c) for c in name]
        if None in letters:
            continue
        typed = "".join(letters).lower()
        if len(matches(names, typed)) == 1 and not any(o != name and name in o for o in names):
            return typed, name
    raise WalkFailure("no food with initials of its own")


class _Step:
    """A step of the walk: with --go-on, a failed step is noted and the walk
    goes on with the next one while the program runs."""

    def __init__(self, walk):
        self.walk = walk

    def __enter__(self):
        return self

    def __exit__(self, kind, error, tb):
        if kind is WalkFailure and self.walk.go_on and self.walk.alive():
            self.walk.fail(str(error))
            self.walk.clear_dialogs()
            return True
        return False


# ---- the window manager's close ---------------------------------------------

class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def send_close(display, wid):
    """WM_DELETE_WINDOW to the window, as a window manager sends it for the
    close button of the title bar (the walk's display has no manager)."""
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    d = x.XOpenDisplay(display.encode())
    if not d:
        raise WalkFailure("no connection to the display")
    e = _XEvent()
    e.xclient.type = 33  # ClientMessage
    e.xclient.window = int(wid)
    e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    e.xclient.format = 32
    e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(d, int(wid), 0, 0, ctypes.byref(e))
    x.XFlush(d)
    x.XCloseDisplay(d)


# ---- the display and the program --------------------------------------------

class Walk:
    def __init__(self, build, keep, go_on, mode):
        self.mode = mode
        self.build = os.path.abspath(build)
        self.keep = keep
        self.go_on = go_on
        self.failures = []
        self.tmp = tempfile.mkdtemp(prefix="zelk-walk-")
        self.app = os.path.join(self.tmp, "app") + "/"
        self.xvfb = None
        self.zelk = None
        self.display = None
        self.step_name = "start"
        self.log = []

    # -- plumbing
    def say(self, text):
        line = "[%6.1fs] %s" % (time.time() - self.t0, text)
        print(line, flush=True)

    def run(self, *args, check=True):
        env = dict(os.environ, DISPLAY=self.display)
        r = subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=60)
        if check and r.returncode != 0:
            raise WalkFailure("%s failed: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def xdo(self, *args):
        return self.run("xdotool", *[str(a) for a in args])

    def start_display(self):
        for tool in ("Xvfb", "xdotool", "xwd"):
            if not shutil.which(tool):
                raise WalkFailure("%s is not installed (scripts/zelk.sh installs it)" % tool)
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1000x24",
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(w,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise WalkFailure("Xvfb did not start")
        self.display = ":" + number
        self.say("display " + self.display)

    def lay_out(self):
        tool = os.path.join(self.build, "tools", "zelk_appfolder")
        subprocess.run([tool, os.path.join(self.build, "builtin"), os.path.join(self.tmp, "archives"), self.app],
                       check=True, capture_output=True, timeout=120)
        shutil.copy(os.path.join(self.build, "Zelkor", "ZELK"), self.app + "ZELK")
        os.makedirs(os.path.join(self.tmp, "days"), exist_ok=True)

    def zelk_env(self):
        home = os.path.join(self.tmp, "home")
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb", HOME=home,
                   XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
                   ZELK_REGISTRY=home + "/registry.ini", LANG="C.UTF-8")
        env.pop("QT_QPA_PLATFORMTHEME", None)
        env.pop("SESSION_MANAGER", None)
        return env

    def start_zelk(self, *args, env_extra=None):
        env = dict(self.zelk_env(), **(env_extra or {}))
        self.zelk_log = open(os.path.join(self.tmp, "zelk.log"), "a")
        self.zelk = subprocess.Popen([self.app + "ZELK", *args], cwd=self.app, env=env,
                                     stdout=self.zelk_log, stderr=subprocess.STDOUT)
        # The main window: the program's large one (its title names the open file).
        end = time.time() + 60 * SLOW
        self.main = None
        while time.time() < end and not self.main:
            self.expect_alive()
            big = [w for w in self.windows() if w[4] >= 1000 and w[1].endswith("Zelkor")]
            self.main = big[0][0] if big else None
            time.sleep(0.2)
        if not self.main:
            raise WalkFailure("the main window did not appear")
        time.sleep(0.5 * SLOW)
        self.say("main window “%s”" % [w[1] for w in self.windows() if w[0] == self.main][0])

    def alive(self):
        return self.zelk is not None and self.zelk.poll() is None

    def expect_alive(self):
        if not self.alive():
            raise WalkFailure("ZELK ended (exit %s)" % self.zelk.returncode)

    # -- windows
    def windows(self):
        """Visible top-level windows: (id, name, x, y, w, h)."""
        out = []
        ids = self.run("xdotool", "search", "--onlyvisible", "--classname", ".", check=False).split()
        for wid in ids:
            geo = self.run("xdotool", "getwindowgeometry", "--shell", wid, check=False)
            vals = dict(line.split("=", 1) for line in geo.split() if "=" in line)
            name = self.run("xdotool", "getwindowname", wid, check=False).strip()
            try:
                out.append((wid, name, int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])))
            except KeyError:
                pass
        return [w for w in out if w[4] > 8 and w[5] > 8]

    def wait_window(self, pattern, timeout=20, gone=False):
        end = time.time() + timeout * SLOW
        while time.time() < end:
            self.expect_alive()
            found = [w for w in self.windows() if re.search(pattern, w[1])]
            if gone and not found:
                return None
            if found and not gone:
                time.sleep(0.3)  # let it paint and take the focus
                return found[0][0]
            time.sleep(0.1)
        raise WalkFailure("window /%s/ %s; windows: %s" % (pattern, "did not close" if gone else "did not appear",
                                                           ", ".join("“%s”" % w[1] for w in self.windows())))

    def dialogs(self):
        """Windows other than the main one (message boxes, pick lists, menus)."""
        return [w for w in self.windows() if w[0] != self.main]

    def wait_dialog(self, timeout=20):
        end = time.time() + timeout * SLOW
        while time.time() < end:
            self.expect_alive()
            d = [w for w in self.dialogs() if not self.is_menu(w[0])]
            if d:
                time.sleep(0.3)
                return d[0]
            time.sleep(0.1)
        raise WalkFailure("no dialog appeared")

    def is_menu(self, wid):
        kind = self.run("xprop", "-id", wid, "_NET_WM_WINDOW_TYPE", check=False)
        return "MENU" in kind

    def expect_no_dialog(self):
        time.sleep(0.3)
        d = [w for w in self.dialogs() if not self.is_menu(w[0])]
        if d:
            raise WalkFailure("unexpected window: " + ", ".join("“%s”" % w[1] for w in d))

    def clear_dialogs(self):
        """After a failed step (--go-on): whatever box is left open is closed
        the way a person gets rid of it, Escape, so the next step starts clean."""
        for _ in range(4):
            left = [w for w in self.dialogs() if self.alive()]
            if not left:
                return
            for w in left:
                try:
                    self.focus(w[0])
                    self.xdo("key", "Escape")
                except WalkFailure:
                    pass
            time.sleep(0.5 * SLOW)

    def focus(self, wid):
        self.xdo("windowfocus", "--sync", wid)

    def click(self, wid, x, y, double=False):
        self.expect_alive()
        self.xdo("mousemove", "--window", wid, x, y)
        time.sleep(0.1)
        self.xdo("click", "--repeat", 2 if double else 1, 1)
        time.sleep(0.4 * SLOW)

    def keys(self, *names):
        self.expect_alive()
        for n in names:
            self.xdo("key", "--clearmodifiers", n)
            time.sleep(0.15 * SLOW)
        time.sleep(0.3 * SLOW)

    def type(self, text):
        self.expect_alive()
        self.xdo("type", "--delay", 120, text)
        time.sleep(0.4 * SLOW)

    def screenshot(self, path):
        """The screen as a person sees it: every visible window over the root."""
        width, height = 1600, 1000
        canvas = [bytearray(width * 3) for _ in range(height)]
        for wid, _, x, y, w, h in sorted(self.windows(), key=lambda w: -w[4] * w[5]):
            try:
                data = subprocess.run(["xwd", "-id", wid, "-silent", "-display", self.display],
                                      capture_output=True, timeout=20, check=True).stdout
                rows = xshot.xwd_rows(data)
            except (OSError, subprocess.SubprocessError, ValueError):
                continue
            for j, row in enumerate(rows):
                if 0 <= y + j < height:
                    left, right = max(0, x), min(width, x + len(row) // 3)
                    if right > left:
                        canvas[y + j][left * 3:right * 3] = row[(left - x) * 3:(right - x) * 3]
        with open(path, "wb") as f:
            f.write(xshot.png(width, height, [bytes(r) for r in canvas]))

    # -- the day tables of the workspace
    def rows(self, tab, dishes=False):
        """The rows of a day's food (or dish) table in Working/, as dicts."""
        name = "Zelk%d_%s.dat" % (tab, "M" if dishes else "s")
        src = os.path.join(self.app, "Working", name)
        if not os.path.exists(src):
            return []
        # The program holds the table open: read a copy, with its journal, so
        # only what was committed is seen.
        with tempfile.TemporaryDirectory() as d:
            shutil.copy(src, os.path.join(d, name))
            if os.path.exists(src + "-journal"):
                shutil.copy(src + "-journal", os.path.join(d, name + "-journal"))
            con = sqlite3.connect(os.path.join(d, name))
            try:
                cur = con.execute("SELECT * FROM zelk_data")
                cols = [c[0] for c in cur.description]
                return [dict(zip(cols, r)) for r in cur.fetchall()]
            finally:
                con.close()

    def expect_foods(self, tab, wanted, label):
        """wanted: [(name, amount, meal)] in any order; every row has its values."""
        end = time.time() + 5 * SLOW
        while True:
            got = [(r["Name"], r["用量"], r["餐别"]) for r in self.rows(tab)]
            ok = sorted(map(str, got)) == sorted(map(str, [(n, float(a), m) for n, a, m in wanted]))
            if ok or time.time() > end:
                break
            time.sleep(0.3)
        if not ok:
            return self.fail("%s: the day's food rows are %s, expected %s" % (label, got, wanted))
        for r in self.rows(tab):
            if not r["Y01"] or r["Y01"] <= 0:
                return self.fail("%s: %s has no computed values (%s)" % (label, r["Name"], r["Y01"]))
        self.say("  rows of day %d: %s" % (tab, ", ".join("%s %s %s" % w for w in wanted)))

    def fail(self, message):
        """A wrong result: the end of the walk, or with --go-on noted and the
        walk goes on (to see every later step as well)."""
        if not self.go_on:
            raise WalkFailure(message)
        print("CHECK FAILED at “%s”: %s" % (self.step_name, message), flush=True)
        self.failures.append((self.step_name, message))
        if not self.failures[1:]:
            self.screenshot(os.path.join(self.build, "walk-failure.png"))

    # -- the window as a person uses it (positions inside the 1150x850 main window)
    # The food grid's name and amount columns: beside the dish grid in the
    # recipe mode, alone across the window in the ingredient-list mode.
    GRID_X = {False: {"name": 560, "amount": 660}, True: {"name": 200, "amount": 300}}
    ingredient_list = False
    MEALS = {"早餐": (62, 431), "午餐": (62, 461), "晚餐": (62, 491),
             "午加餐": (75, 525), "晚加餐": (75, 555), "全日": (75, 593)}
    TABS = {0: (179, 333), 1: (231, 333)}

    def grid_row_y(self, row):
        return 376 + 21 * row

    def press_meal(self, meal):
        self.click(self.main, *self.MEALS[meal])

    def click_food_cell(self, row, column="name"):
        self.last_cell = (self.GRID_X[self.ingredient_list][column], self.grid_row_y(row))
        self.click(self.main, *self.last_cell)
        self.answer_settings()

    def answer_settings(self, back_to_cell=True):
        """The settings window opens by itself for a new day (at its first
        entry, after New): 确定, as a person does who keeps the defaults."""
        time.sleep(0.5 * SLOW)
        for wid, name, *_ in self.dialogs():
            if "计算设置" in name:
                self.say("  the settings window opened: 确定")
                self.focus(wid)
                self.click(wid, 663, 578)
                self.wait_window("计算设置", gone=True)
                if back_to_cell:
                    self.click(self.main, *self.last_cell)
                return True
        return False

    def ingredient_list_mode(self):
        """设置 > 工作模式 > 食材列表, by keyboard once the menu is open
        (工作模式 is the last item but 菜肴录入方式)."""
        self.open_menu(245)
        self.keys("Up", "Up", "Right", "Down", "Return")
        time.sleep(0.5 * SLOW)
        self.ingredient_list = True

    def enter_food(self, how, typed, amount, pick=None):
        """Types a food in the open name editor and its amount; how is
        'single' (one match), 'keys' (pick list by keyboard: Down to the
        pick-th name) or 'mouse' (pick list row clicked, then 录入)."""
        self.type(typed)
        self.keys("Return")
        if how in ("keys", "mouse"):
            lst = self.wait_window("查询结果")
            self.focus(lst)
            if how == "keys":
                self.keys(*(["Down"] * pick), "Return")
            else:
                self.click(lst, 100, 44 + 30 * pick)   # the row
                self.click(lst, 182, 337)              # 录入
            self.wait_window("查询结果", gone=True)
        self.expect_no_dialog()
        self.type(amount)
        self.keys("Return")
        self.expect_no_dialog()

    def menu_item(self, button_x, item_y):
        menu = self.open_menu(button_x)
        self.click(menu, 40, item_y)

    def last_menu_item(self, button_x):
        menu = self.open_menu(button_x)
        height = [w[5] for w in self.windows() if w[0] == menu][0]
        self.click(menu, 40, height - 12)

    def open_menu(self, button_x):
        self.click(self.main, button_x, 12)
        end = time.time() + 10 * SLOW
        while time.time() < end:
            menus = [w for w in self.dialogs() if self.is_menu(w[0]) or w[1] in ("Zelkor", "")]
            if menus:
                break
            time.sleep(0.1)
        else:
            raise WalkFailure("the menu did not open")
        time.sleep(0.3)
        return menus[0][0]

    def file_dialog(self, path):
        wid, title, *_ = self.wait_dialog()
        self.say("  file dialog “%s”: %s" % (title, path))
        self.focus(wid)
        self.keys("ctrl+a")
        self.type(path)
        self.keys("Return")
        time.sleep(0.5 * SLOW)

    # -- the walk
    def step(self, name):
        self.step_name = name
        self.say(name)
        return _Step(self)

    def walk(self):
        con = sqlite3.connect(os.path.join(self.build, "builtin", "SWCF.dat"))
        names = [r[0] for r in con.execute('SELECT "食物名称" FROM zelk_data')]
        con.close()
        # Initials that fit a few foods: the pick list shows them in this order.
        dm = matches(names, "dm")
        if len(dm) != 3:
            raise WalkFailure("the built-in foods changed: dm fits %s" % dm)
        one, one_name = unique_initials(names)
        two, two_name = unique_initials(names, skip=(one_name,))

        with self.step("the recipe mode (带量食谱) on 周日: 早餐 by initials and the pick list by keyboard"):
            self.press_meal("早餐")
            self.click_food_cell(0)
            self.enter_food("keys", "dm", "100", pick=1)
            self.expect_foods(0, [(dm[1], 100, "早餐")], "the first food of the day")

        with self.step("早餐: a second food by initials of its own, typed at once in the next row"):
            self.enter_food("single", one, "50")
            self.expect_foods(0, [(dm[1], 100, "早餐"), (one_name, 50, "早餐")], "the second breakfast food")

        day0 = [(dm[1], 100, "早餐"), (one_name, 50, "早餐")]
        with self.step("午餐: the pick list by mouse"):
            self.press_meal("午餐")
            self.click_food_cell(0)
            day0.append((dm[2], 200, "午餐"))
            self.enter_food("mouse", "dm", "200", pick=2)
            self.expect_foods(0, day0, "lunch")

        day0.append((two_name, 150, "晚餐"))
        with self.step("晚餐: a food by initials of its own"):
            self.press_meal("晚餐")
            self.click_food_cell(0)
            self.enter_food("single", two, "150")
            self.expect_foods(0, day0, "supper")

        for extra, typed, food, amount in (("午加餐", one, one_name, "30"), ("晚加餐", two, two_name, "40")):
            day0.append((food, int(amount), extra))
            with self.step(extra):
                self.press_meal(extra)
                self.click_food_cell(0)
                self.enter_food("single", typed, amount)
                self.expect_foods(0, day0, extra)

        with self.step("全日: typing into a new row is refused with the warning, closed with Enter"):
            self.press_meal("全日")
            self.click_food_cell(0)
            self.keys(*(["Down"] * len(self.rows(0))))   # past the last row: a new one
            self.type("x")
            box = self.wait_dialog()
            self.say("  warning “%s”" % box[1])
            self.focus(box[0])
            self.keys("Return")
            time.sleep(1.0 * SLOW)
            self.expect_alive()
            self.expect_no_dialog()
            self.expect_foods(0, day0, "after the warning")

        with self.step("a tab change to 周一 and the ingredient-list mode (食材列表)"):
            self.click(self.main, *self.TABS[1])
            self.answer_settings(back_to_cell=False)
            self.ingredient_list_mode()
            time.sleep(0.5 * SLOW)
            self.expect_no_dialog()

        day1 = [(dm[0], 80, "早餐"), (one_name, 60, "早餐")]
        with self.step("食材列表, 早餐: two foods, the second typed straight after the first amount"):
            self.press_meal("早餐")
            self.click_food_cell(0)
            self.enter_food("keys", "dm", "80", pick=0)
            self.enter_food("single", one, "60")
            self.expect_foods(1, day1, "ingredient-list breakfast")

        with self.step("食材列表: a click on the first row's amount and a new amount"):
            self.keys("Escape")
            self.click_food_cell(0, "amount")
            self.type("120")
            self.keys("Return")
            self.expect_no_dialog()
            day1[0] = (dm[0], 120, "早餐")
            self.expect_foods(1, day1, "the amount changed by a click")

        for meal, how, typed, food, amount, pick in (("午餐", "mouse", "dm", dm[2], "90", 2),
                                                     ("晚餐", "single", two, two_name, "70", 0),
                                                     ("午加餐", "single", one, one_name, "20", 0),
                                                     ("晚加餐", "single", two, two_name, "25", 0)):
            day1.append((food, int(amount), meal))
            with self.step("食材列表, " + meal):
                self.press_meal(meal)
                self.click_food_cell(0)
                self.enter_food(how, typed, amount, pick=pick)
                self.expect_foods(1, day1, "ingredient-list " + meal)

        monday = os.path.join(self.tmp, "days", "monday.Zlk")
        sunday = os.path.join(self.tmp, "days", "sunday.Zlk")
        with self.step("save 周一 through the file dialog"):
            self.keys("Escape")
            self.menu_item(22, 100)           # 文件 > 保存(当日)
            self.file_dialog(monday)
            self.wait_for(lambda: os.path.exists(monday), "the day file was not written")
            self.expect_no_dialog()

        with self.step("back to 周日: its rows are there, and it is saved too"):
            self.click(self.main, *self.TABS[0])
            self.answer_settings(back_to_cell=False)
            self.expect_no_dialog()
            self.expect_foods(0, day0, "周日 after the tab change")
            self.menu_item(22, 100)           # 文件 > 保存(当日)
            self.file_dialog(sunday)
            self.wait_for(lambda: os.path.exists(sunday), "the day file was not written")
            self.expect_no_dialog()

        with self.step("New empties the workspace without a question: every day is saved"):
            self.menu_item(22, 12)            # 文件 > 新建（清空）
            time.sleep(1.0 * SLOW)
            for wid, name, *_ in [w for w in self.dialogs() if not self.is_menu(w[0])]:
                if "计算设置" not in name:
                    raise WalkFailure("New asked “%s” although every day was saved" % name)
            self.answer_settings(back_to_cell=False)
            self.wait_for(lambda: not self.rows(0) and not self.rows(1),
                          "New left rows: %s %s" % (self.rows(0), self.rows(1)))

        with self.step("open the saved 周一 into the first day"):
            self.menu_item(22, 33)            # 文件 > 打开
            self.file_dialog(monday)
            self.answer_settings(back_to_cell=False)
            self.expect_no_dialog()
            self.expect_foods(0, day1, "the opened day")

        self.expect_alive()
        self.say("the program still runs")
        self.quit()

    def open_close(self):
        """A day saved, then the program started on its file and closed:
        the start, the open and the close run as a person's do."""
        con = sqlite3.connect(os.path.join(self.build, "builtin", "SWCF.dat"))
        names = [r[0] for r in con.execute('SELECT "食物名称" FROM zelk_data')]
        con.close()
        one, one_name = unique_initials(names)
        saved = os.path.join(self.tmp, "days", "day.Zlk")
        with self.step("a day of one food in the ingredient-list mode, saved"):
            self.ingredient_list_mode()
            self.press_meal("早餐")
            self.click(self.main, 300, 160)   # the results table first: the grid gets the focus anew
            self.click_food_cell(0)
            self.enter_food("single", one, "75")
            self.expect_foods(0, [(one_name, 75, "早餐")], "the day")
            self.keys("Escape")
            self.menu_item(22, 100)           # 文件 > 保存(当日)
            self.file_dialog(saved)
            self.wait_for(lambda: os.path.exists(saved), "the day file was not written")
            self.expect_no_dialog()
        self.quit()
        shutil.rmtree(os.path.join(self.app, "Working"), ignore_errors=True)
        with self.step("the program started on the saved file"):
            self.start_zelk(saved)
            self.expect_no_dialog()
            self.expect_foods(0, [(one_name, 75, "早餐")], "the opened day")
        self.quit()

    def save_close(self):
        """A day of 60,000 food rows saved, the window closed during the save
        and the program started again at once: the window stays with the
        save's progress, the new start says that the program is still saving,
        the program ends when the save is done, and the file opens. The save
        is held before it packs the file (the program's test hold point)
        until the second start has been answered, so that it lasts however
        fast the machine is."""
        con = sqlite3.connect(os.path.join(self.build, "builtin", "SWCF.dat"))
        names = [r[0] for r in con.execute('SELECT "食物名称" FROM zelk_data')]
        con.close()
        one, one_name = unique_initials(names)
        small = os.path.join(self.tmp, "days", "one.Zlk")
        big = os.path.join(self.tmp, "days", "big.Zlk")
        rows = 60000
        with self.step("a day of one food saved"):
            self.ingredient_list_mode()
            self.press_meal("早餐")
            self.click(self.main, 300, 160)
            self.click_food_cell(0)
            self.enter_food("single", one, "75")
            self.keys("Escape")
            self.menu_item(22, 100)           # 文件 > 保存(当日)
            self.file_dialog(small)
            self.wait_for(lambda: os.path.exists(small), "the day file was not written")
        self.quit()
        dayfile.grown(small, big, rows)
        shutil.rmtree(os.path.join(self.app, "Working"), ignore_errors=True)
        release = os.path.join(self.tmp, "release-save")
        with self.step("the day of %d food rows opened" % rows):
            self.start_zelk(big, env_extra={"ZELK_HOLD_AT": "day-save", "ZELK_HOLD_UNTIL": release})
            self.wait_for(lambda: [w for w in self.windows() if w[0] == self.main and w[1].startswith("big")],
                          "the day file did not open", timeout=120)
            self.expect_no_dialog()
        first = self.zelk
        with self.step("保存, and the window closed during the save"):
            self.menu_item(22, 100)           # 文件 > 保存(当日): the day's own file, no dialog
            time.sleep(0.5)
            send_close(self.display, self.main)
            time.sleep(0.5)
            if first.poll() is not None:
                raise WalkFailure("the program ended before its save was done")
            if not [w for w in self.windows() if w[0] == self.main]:
                raise WalkFailure("the window went away while the save runs")
        with self.step("a second start at once"):
            second = subprocess.Popen([self.app + "ZELK"], cwd=self.app, env=self.zelk_env(),
                                      stdout=self.zelk_log, stderr=subprocess.STDOUT)
            end = time.time() + 30 * SLOW
            box = None
            while time.time() < end and box is None:
                for w in self.windows():
                    pid = self.run("xdotool", "getwindowpid", w[0], check=False).strip()
                    if pid == str(second.pid):
                        box = w
                if second.poll() is not None:
                    raise WalkFailure("the second start ended without a word (exit %s)" % second.returncode)
                time.sleep(0.2)
            if box is None:
                raise WalkFailure("the second start showed nothing")
            self.say("  the second start says “%s” (a box of %dx%d)" % (box[1], box[4], box[5]))
            if box[4] >= 1000:
                raise WalkFailure("the second start opened a main window")
            if first.poll() is not None:
                raise WalkFailure("the first program ended before the second start was answered")
            self.screenshot(os.path.join(self.tmp, "still-saving.png"))
            self.focus(box[0])
            self.xdo("key", "Return")
            try:
                second.wait(20 * SLOW)
            except subprocess.TimeoutExpired:
                raise WalkFailure("the second start did not end after its message")
        with self.step("the first program ends when its save is done"):
            if first.poll() is not None:
                raise WalkFailure("the first program ended before its save was let go on")
            open(release, "w").close()
            try:
                code = first.wait(180 * SLOW)
            except subprocess.TimeoutExpired:
                raise WalkFailure("the first program did not end after its save")
            if code != 0:
                raise WalkFailure("the first program ended with exit code %s" % code)
            self.say("  it ended")
        shutil.rmtree(os.path.join(self.app, "Working"), ignore_errors=True)
        with self.step("the saved file opens"):
            self.start_zelk(big)
            self.wait_for(lambda: [w for w in self.windows() if w[0] == self.main and w[1].startswith("big")],
                          "the day file did not open", timeout=120)
            self.expect_no_dialog()
            con = sqlite3.connect("file:%s?mode=ro" % os.path.join(self.app, "Working", "Zelk0_s.dat"), uri=True)
            count = con.execute("SELECT COUNT(*) FROM zelk_data").fetchone()[0]
            con.close()
            self.say("  %d food rows" % count)
            if count != rows:
                raise WalkFailure("the saved day holds %d food rows, not %d" % (count, rows))
        self.quit()

    def quit(self):
        with self.step("退出"):
            self.last_menu_item(22)           # 文件 > 退出
            time.sleep(1.0 * SLOW)
            boxes = [w for w in self.dialogs() if not self.is_menu(w[0])]
            if boxes and self.alive():
                self.say("  question “%s”" % boxes[0][1])
                self.focus(boxes[0][0])
                self.press_button_text(boxes[0], "不保存")
            try:
                code = self.zelk.wait(30 * SLOW)
            except subprocess.TimeoutExpired:
                raise WalkFailure("ZELK did not end after 退出")
            if code != 0:
                raise WalkFailure("ZELK ended with exit code %s" % code)

    def press_button_text(self, box, text):
        # The exit question's buttons: 保存 / 全部保存 / 不保存 / 取消 in a row;
        # Tab walks them from the default one, a person's keyboard road.
        order = ["保存", "全部保存", "不保存", "取消"]
        self.keys(*(["Tab"] * order.index(text)), "space")

    def wait_for(self, cond, message, timeout=10):
        end = time.time() + timeout * SLOW
        while time.time() < end:
            self.expect_alive()
            if cond():
                return
            time.sleep(0.2)
        raise WalkFailure(message)

    def close(self):
        if self.zelk and self.zelk.poll() is None:
            self.zelk.send_signal(signal.SIGTERM)
            try:
                self.zelk.wait(10)
            except subprocess.TimeoutExpired:
                self.zelk.kill()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait(10)
        if not self.keep:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def main_run(self):
        self.t0 = time.time()
        try:
            self.start_display()
            self.lay_out()
            self.start_zelk()
            {"open-close": self.open_close, "save-close": self.save_close}.get(self.mode, self.walk)()
            if self.failures:
                print("WALK FAILED: %d checks failed, the first at “%s”" % (len(self.failures), self.failures[0][0]))
                return 1
            self.say("the walk passed")
            return 0
        except WalkFailure as e:
            print("WALK FAILED at “%s”: %s" % (self.step_name, e), flush=True)
            shot = os.path.join(self.build, "walk-failure.png")
            if self.display:
                try:
                    self.screenshot(shot)
                    print("screen saved to " + shot)
                except Exception as err:  # a screenshot must not hide the failure
                    print("no screenshot: %s" % err)
            return 1
        finally:
            if self.zelk is not None:
                self.zelk_log.flush()
                with open(os.path.join(self.tmp, "zelk.log")) as f:
                    out = f.read().strip()
                if out:
                    print("---- ZELK's output ----\n" + out[-6000:])
            self.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--keep", action="store_true", help="keep the application folder")
    ap.add_argument("--go-on", action="store_true", help="go on after a wrong result")
    ap.add_argument("--open-close", action="store_true",
                    help="save a day, start the program on its file and close it")
    ap.add_argument("--save-close", action="store_true",
                    help="close the window during the save of a large day and start the program again")
    args = ap.parse_args()
    mode = "open-close" if args.open_close else "save-close" if args.save_close else "day"
    return Walk(args.build, args.keep, args.go_on, mode).main_run()


if __name__ == "__main__":
    sys.exit(main())
