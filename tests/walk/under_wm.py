#!/usr/bin/env python3
"""Runs window tests on an Xvfb display of their own with a window manager
(openbox), where stacking and the routing of clicks are the real ones:
    under_wm.py TEST_PROGRAM [ARGS...]
The program runs on the xcb platform with ZELK_WINDOW_MANAGER set, which
the tests that need a window manager look for; its exit code is the result."""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    for tool in ("Xvfb", "openbox", "xdotool", "xprop"):
        if not shutil.which(tool):
            print("%s is not installed (scripts/zelk.sh installs it)" % tool)
            return 1
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1400x1000x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    wm = None
    home = tempfile.mkdtemp(prefix="zelk-wm-")
    try:
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            print("Xvfb did not start")
            return 1
        env = dict(os.environ, DISPLAY=":" + number, HOME=home, XDG_CONFIG_HOME=home + "/config")
        wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.time() + 30
        while time.time() < end:
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                 capture_output=True, text=True).stdout
            if "window id" in out:
                break
            time.sleep(0.1)
        else:
            print("openbox did not start")
            return 1
        env.update(QT_QPA_PLATFORM="xcb", ZELK_WINDOW_MANAGER="openbox", LANG="C.UTF-8")
        env.pop("QT_QPA_PLATFORMTHEME", None)
        return subprocess.run(sys.argv[1:], env=env, timeout=600).returncode
    finally:
        for p in (wm, xvfb):
            if p:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
