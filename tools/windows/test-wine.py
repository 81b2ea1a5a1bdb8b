#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows build end to end under Wine, against the native simulator.

    tools/windows/test-wine.py [--build-windows DIR] [--build-linux DIR] [--out DIR] [--steps LIST]

COM1 of a Wine prefix is pointed at the simulator's pseudo-terminal (Wine's registry, through a
link), and the pseudo-terminal gets modem lines from a preloaded library (pty-modem-lines.c of
../shared/qt-mingw/wine/). Then:
  - norvo-cli.exe read, write --verify and exit: the bytes on the wire are the Linux build's, and
    no pause between two commands is shorter than the Linux build's;
    a run is repeated only on the lost reply's signature (reply_lost), and a failure says what
    it was (a crash, a hang, a status and its last words);
  - norvo-cli.exe read and write again and again with the machine kept busy: none crashes,
    hangs or ends otherwise than in success or the lost reply;
  - a write's span over its pauses, as the benchmark measures norvo-cli (first byte to exit);
  - norvo-config.exe on Xvfb: "Load Default", "Write Config", "Read Config" clicked, the
    simulator's settings and log checked, a screenshot kept (OUT/window-wine.png);
  - the installer: asks for no elevation itself; installed silently for all users and for the
    user alone, files and .norvo association present, uninstalled clean.
The programs run from a copy of the zip's folder whose Qt6SerialPort.dll is the Wine-patched one
(the only file that differs from what ships). Exit status 0 when all passed.
"""
import argparse
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
PAUSES_MS = 1470  # the pauses of a write of the factory settings (bench/main.cpp)
JITTER_MS = 8  # how much later Wine may hand a command to the terminal than Linux does
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def run(cmd, env=None, timeout=120, **kw):
    return subprocess.run(cmd, env=env, timeout=timeout, **kw)


class Wine:
    def __init__(self, prefix, preload):
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=str(prefix), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", LD_PRELOAD=str(preload))
        self.env.pop("QT_QPA_PLATFORM", None)
        run(["bash", str(Path(__file__).with_name("wine-prefix.sh")), str(prefix)], timeout=300,
            check=True)

    def wait(self):
        run(["wineserver", "-w"], env=self.env, timeout=120)

    def cmd(self, args, timeout=120, display=None):
        env = dict(self.env)
        if display:
            env["DISPLAY"] = display
        else:
            env.pop("DISPLAY", None)
        # A killed program makes wineserver dump its objects on stderr: kept out of the way.
        return run(["wine"] + [str(a) for a in args], env=env, timeout=timeout,
                   capture_output=True)

    def reg_add(self, key, name, value):
        r = self.cmd(["reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", value, "/f"])
        self.wait()
        return r.returncode == 0

    def reg_query(self, key, name=None):
        args = ["reg", "query", key] + (["/v", name] if name else [])
        r = self.cmd(args)
        return r.returncode, r.stdout.decode("utf-8", "replace")


def win(path):
    return "Z:" + str(path).replace("/", "\\")


class Simulator:
    def __init__(self, sim, work, name, link, extra=()):
        self.log = work / f"{name}.log"
        self.state = work / f"{name}.state"
        self.proc = subprocess.Popen([str(sim), "--log", str(self.log), "--state", str(self.state),
                                      *extra], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.terminal = self.proc.stdout.readline().decode().strip()
        if link:
            link.unlink(missing_ok=True)
            link.symlink_to(self.terminal)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(5)

    def settle(self):
        size, start = -1, time.monotonic()
        while time.monotonic() - start < 5:
            now = self.log.stat().st_size if self.log.exists() else 0
            if now == size:
                return
            size = now
            time.sleep(0.2)

    def chunks(self):
        out = []
        for line in self.log.read_text().splitlines():
            us, _, hexbytes = line.partition(" ")
            out.append((int(us), bytes.fromhex(hexbytes)))
        return out

    def received(self):
        return b"".join(b for _, b in self.chunks())

    def command_times(self):
        """When each command (from its '@' on) began to arrive, in ms, with its first bytes."""
        data = self.received()
        starts = [us / 1000 for us, chunk in self.chunks() for byte in chunk if byte == 0x40]
        names = [c[:5] for c in data.split(b"@")[1:]]
        return list(zip(starts, names))


def gaps(times):
    """The pauses between two commands of one conversation. The first @SETUP after a setting
    command begins a new one (a verify's read): the port is closed and opened again before it,
    which takes each system its own time."""
    return [b - a for (a, an), (b, bn) in zip(times, times[1:])
            if not (bn.startswith(b"SETUP") and not an.startswith(b"SETUP"))]


def compare_pauses(what, linux_runs, windows_times):
    """linux_runs: the command times of the Linux build's runs. Each pause's reference is its
    shortest over them: a busy moment on Linux makes a pause longer than the program made it (one
    run measured 33.6 ms for a 20 ms pause), and never shorter but for the one after a late stamp."""
    if not check(all([n for _, n in times] == [n for _, n in windows_times] for times in linux_runs),
                 f"{what}: {len(windows_times)} commands, as on Linux"):
        return
    lg, wg = [min(run) for run in zip(*map(gaps, linux_runs))], gaps(windows_times)
    # The simulator stamps arrivals: a command that Wine's serial layer hands on a few ms late
    # makes the pause before it look that much longer and the one after it shorter.
    short = [(i, round(l, 1), round(w, 1)) for i, (l, w) in enumerate(zip(lg, wg))
             if w < l - JITTER_MS]
    diffs = [w - l for l, w in zip(lg, wg)] or [0]
    check(not short, f"{what}: every pause as long as on Linux within {JITTER_MS} ms "
          f"(differences {min(diffs):+.1f} to {max(diffs):+.1f} ms over {len(wg)} pauses)"
          f"{' ' + str(short[:3]) if short else ''}")


# How the program ends when the tracker said nothing it saw: its status and its own last words.
# Through `wine`, a Windows status reaches this script cut to its low byte, so an access
# violation (0xC0000005) also ends with 5: the words, and Wine's report of the crash, tell.
# A read that got no report calls again by itself ("Read fails", then the next call) and may still
# succeed, with more commands on the wire than the Linux build's.
NO_REPLY_ENDINGS = {0: ("Read fails",), 5: ("Connection fails", "Read fails"),
                    6: ("Write failure",)}
WINE_CRASH_WORDS = ("Unhandled", "page fault", "Backtrace")
WINE_TIMEOUT_S = 180


def describe(status, stderr=b""):
    """What an ending was, in words, for a failure's message."""
    words = stderr.decode("utf-8", "replace")
    last = words.strip().splitlines()[-1:] or [""]
    if status is None:
        return f"hung (killed after its time); last words: {last[0]!r}"
    crash = next((l for l in words.splitlines() if any(w in l for w in WINE_CRASH_WORDS)), None)
    if crash:
        return f"crashed (status {status}): {crash.strip()!r}"
    return f"status {status}; last words: {last[0]!r}"


def reply_lost(status, stderr, sim):
    """Wine's one known loss: a reply that arrives while Qt Serial Port re-arms its wait for line
    events can go unseen until more bytes come (Wine counts new bytes from the wait's start). Its
    signature: the program said in its own words that a reply never came (no answer, no report,
    not acknowledged), and ended on it or called again and succeeded; Wine reported no crash; and
    the simulator, which in this set-up answers every @SETUP, @DISP and setting command, received
    the program's last command, so its replies were on the line."""
    words = stderr.decode("utf-8", "replace")
    if not any(w in words for w in NO_REPLY_ENDINGS.get(status, ())) or \
            any(w in words for w in WINE_CRASH_WORDS):
        return False
    commands = sim.received().split(b"@")[1:]
    return bool(commands) and (commands[-1].startswith((b"SETUP", b"DISP")) or
                               commands[-1][:2].isdigit())


def run_windows_cli(wine, app, argv, timeout=WINE_TIMEOUT_S):
    """norvo-cli.exe once: (status, stderr); status None when it had not ended in time (the
    prefix's processes are then ended, so that none is left behind)."""
    try:
        r = wine.cmd([app / "norvo-cli.exe"] + argv, timeout=timeout)
        return r.returncode, r.stderr
    except subprocess.TimeoutExpired as e:
        run(["wineserver", "-k"], env=wine.env, timeout=60)
        wine.wait()
        return None, e.stderr or b""


def cli_steps(args, wine, app, work, link):
    sim = args.build_linux / "norvo-sim"
    cli = args.build_linux / "norvo-cli"
    defaults = work / "defaults.norvo"
    # The Windows program keeps its own settings file; the Linux one maps the terminal itself.
    win_ini = work / "windows.ini"
    steps = [
        ("read", ["read", "-o", "{out}"], 0),
        ("write --verify", ["write", str(defaults), "--verify"], 0),
        ("exit", ["exit"], 0),
    ]
    for name, cmd, expected in steps:
        results = {}
        for side in ("linux", "linux again", "windows", "windows again"):
            if side == "windows again":
                status, stderr, lost = results["windows"][4:]
                same = results["windows"][1] == results["linux"][1]
                if not lost or (status == expected and same):
                    break
                # Only the lost reply runs once more; said so, and what the first run was.
                print(f"norvo-cli {name} under Wine: {describe(status, stderr)}; the tracker's "
                      "reply is on the line but was not seen (Wine's serial layer); once more")
            label = f"{side.replace(' ', '-')}-{name.split()[0]}"
            s = Simulator(sim, work, label, link if side.startswith("windows") else None)
            out = work / f"{label}.norvo"
            try:
                if side.startswith("linux"):
                    argv = [str(cli)] + [c.replace("{out}", str(out)) for c in cmd] + [
                        "--port", s.terminal, "--settings", str(work / "linux.ini")]
                    r = run(argv, capture_output=True)
                    status, stderr = r.returncode, r.stderr
                else:
                    side = "windows"
                    argv = [c.replace("{out}", win(out)).replace(str(defaults), win(defaults))
                            for c in cmd] + ["--port", "COM1", "--settings", win(win_ini)]
                    status, stderr = run_windows_cli(wine, app, argv)
                s.settle()
                results[side] = (status, s.received(), s.command_times(), out, status, stderr,
                                 status is not None and reply_lost(status, stderr, s))
            finally:
                s.stop()
        (lrc, lbytes, ltimes, lout), (wrc, wbytes, wtimes, wout) = (results["linux"][:4],
                                                                    results["windows"][:4])
        again = results["linux again"]
        wrong = [f"{side}: {describe(r[0], r[5])}" for side, r in results.items()
                 if r[0] != expected]
        if not check(not wrong, f"norvo-cli {name}: exit status {expected} under Wine and twice "
                     f"on Linux{' (' + '; '.join(wrong) + ')' if wrong else ''}"):
            continue
        check(wbytes == lbytes and again[1] == lbytes and len(wbytes) > 0,
              f"norvo-cli {name}: {len(wbytes)} bytes on the wire, the same as the Linux build's")
        compare_pauses(f"norvo-cli {name}", [ltimes, again[2]], wtimes)
        if name == "read":
            same = lout.exists() and wout.exists() and \
                [l for l in lout.read_text().splitlines() if not l.startswith("#")] == \
                [l for l in wout.read_text().splitlines() if not l.startswith("#")]
            check(same, "norvo-cli read: the profile is the Linux build's")


class Load:
    """Two processes spinning on the machine's processors while it lasts."""

    def __enter__(self):
        self.spinners = [subprocess.Popen(["yes"], stdout=subprocess.DEVNULL) for _ in range(2)]
        return self

    def __exit__(self, *exc):
        for p in self.spinners:
            p.kill()
            p.wait(5)


def loaded_steps(args, wine, app, work, link, reads=12, writes=6, budget_s=240):
    """norvo-cli.exe read and write, run again and again with the machine kept busy: each ends
    with success, else only with the lost reply's signature (counted); a crash, a hang or any
    other ending fails, and is named. New runs stop starting once the time budget is spent."""
    sim = args.build_linux / "norvo-sim"
    defaults = work / "defaults.norvo"
    tally = {}
    start = time.monotonic()
    with Load():
        plan = [("read", i) for i in range(reads)] + [("write", i) for i in range(writes)]
        for kind, i in plan:
            if time.monotonic() - start > budget_s:
                print(f"loaded runs: time budget of {budget_s} s spent; {sum(tally.values())} ran")
                break
            s = Simulator(sim, work, f"loaded-{kind}-{i}", link)
            out = work / f"loaded-{kind}-{i}.norvo"
            argv = (["read", "-o", win(out)] if kind == "read" else ["write", win(defaults)]) + [
                "--port", "COM1", "--settings", win(work / "loaded.ini")]
            try:
                status, stderr = run_windows_cli(wine, app, argv, timeout=120)
                s.settle()
                if status == 0 and (kind == "write" or out.exists()):
                    verdict = "ok"
                elif status is not None and reply_lost(status, stderr, s):
                    verdict = "reply lost"
                else:
                    verdict = describe(status, stderr)
                    if status == 0:
                        verdict += "; no profile saved"
            finally:
                s.stop()
            wine.wait()
            tally[(kind, verdict)] = tally.get((kind, verdict), 0) + 1
            if verdict not in ("ok", "reply lost"):
                print(f"loaded {kind} {i + 1}: {verdict}")
    for (kind, verdict), n in sorted(tally.items()):
        print(f"loaded {kind}: {n} x {verdict}")
    bad = {k: n for k, n in tally.items() if k[1] not in ("ok", "reply lost")}
    check(not bad and tally, f"norvo-cli.exe read and write under load: "
          f"{sum(tally.values())} runs in {time.monotonic() - start:.0f} s, none crashed, hung "
          f"or ended wrongly{' ' + str(bad) if bad else ''}")


def write_ratio(args, wine, app, work, link, runs=3):
    """First byte on the line to the program's exit, over the write's pauses; as the benchmark
    measures the Linux norvo-cli, with this script playing the tracker."""
    defaults = work / "defaults.norvo"
    ratios, tails = [], []
    for _ in range(runs):
        master, slave = os.openpty()
        link.unlink(missing_ok=True)
        link.symlink_to(os.ttyname(slave))
        env = dict(wine.env)
        env.pop("DISPLAY", None)
        proc = subprocess.Popen(["wine", str(app / "norvo-cli.exe"), "write", win(defaults),
                                 "--port", "COM1", "--settings", win(work / "ratio.ini")],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        first = last = None
        while proc.poll() is None:
            ready, _, _ = select.select([master], [], [], 0.005)
            if ready:
                try:
                    os.read(master, 4096)
                except OSError:
                    pass
                last = time.monotonic()
                if first is None:
                    first = time.monotonic()
                    os.write(master, b"OK\r\n")
        end = time.monotonic()
        os.close(master)
        os.close(slave)
        if proc.returncode != 0 or first is None:
            check(False, f"norvo-cli write for the ratio: status {proc.returncode}")
            return None
        ratios.append((end - first) * 1000 / PAUSES_MS)
        tails.append((end - last) * 1000)
        wine.wait()
    ratio = sorted(ratios)[len(ratios) // 2]
    print(f"norvo-cli.exe write under Wine: first byte to exit over {PAUSES_MS} ms of pauses, "
          f"ratio {ratio:.4f} (goal <= 1.02); runs {', '.join(f'{r:.4f}' for r in ratios)}; "
          f"last byte to exit {', '.join(f'{t:.0f}' for t in tails)} ms")
    return ratio


class Xvfb:
    """A private X server on a free display number of its own, away from the low numbers other
    programs on the machine pick."""

    def __init__(self):
        number = 100 + os.getpid() % 400
        while Path(f"/tmp/.X{number}-lock").exists() or Path(f"/tmp/.X11-unix/X{number}").exists():
            number += 1
        self.display = f":{number}"
        self.proc = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 10
        while not Path(f"/tmp/.X11-unix/X{number}").exists() and time.monotonic() < end:
            time.sleep(0.1)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(5)


def xdotool(display, *args):
    return run(["xdotool", *args], env=dict(os.environ, DISPLAY=display), capture_output=True,
               timeout=30).stdout.decode().strip()


def window_steps(args, wine, app, work, link):
    sim = Simulator(args.build_linux / "norvo-sim", work, "window", link)
    x = Xvfb()
    ini = app / "DURUzuv.ini"
    ini.write_bytes(b"[DURUzuv]\r\npar5=COM1\r\n")
    env = dict(wine.env, DISPLAY=x.display)
    proc = subprocess.Popen(["wine", str(app / "norvo-config.exe")], env=env,
                            stdout=subprocess.DEVNULL, stderr=open(work / "window.err", "wb"))
    try:
        wid, end = [], time.monotonic() + 90
        while not wid and time.monotonic() < end and proc.poll() is None:
            time.sleep(0.5)
            wid = xdotool(x.display, "search", "--onlyvisible", "--name", "Norvo CONFIG").split()
        print(f"program status {proc.poll()}, window {wid} after {time.monotonic() - end + 90:.1f} s")
        if not check(bool(wid), "norvo-config.exe: its window appears on Xvfb"):
            print((work / "window.err").read_text(errors="replace")[-2000:])
            names = [xdotool(x.display, "getwindowname", w)
                     for w in xdotool(x.display, "search", "--name", ".").split()]
            print(f"windows on {x.display}: {names}")
            return
        wid = wid[0]
        # The port scan runs once the window is drawn; clicks during it are not lost but wait.
        time.sleep(5)
        geometry = dict(line.strip().split(": ", 1) for line in
                        xdotool(x.display, "getwindowgeometry", wid).splitlines()[1:])
        width, height = (int(v) for v in geometry["Geometry"].split("x"))
        # The form is 345 x 545; what the X window has more is Wine's frame: equal borders on
        # the left, right and bottom, and the caption above.
        border = (width - 345) // 2
        top = height - 545 - border
        print(f"window {width}x{height}, frame border {border}, caption {top}")
        check(width >= 345 and height >= 545, "norvo-config.exe: the window has its size")

        # The buttons' centres in the window's client area, as the form lays them out.
        def click(cx, cy):
            xdotool(x.display, "mousemove", "--window", wid, str(border + cx), str(top + cy),
                    "click", "1")

        def wait_log(predicate, seconds):
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                if sim.log.exists() and predicate(sim.received()):
                    return True
                time.sleep(0.2)
            return False

        for attempt in (1, 2):
            click(59, 428)  # Load Default
            time.sleep(1)
            click(156, 428)  # Write Config
            wrote = wait_log(lambda b: b"@17" in b, 30)
            if wrote:
                break
            # A first start in a new Wine prefix (fonts, registry) can leave the window
            # unresponsive for a while after it is shown.
            print("no write seen after the clicks; once more")
        check(wrote, "Write Config: the settings commands reach the simulator")
        time.sleep(2)
        sim.settle()
        written = sim.received()
        state = sim.state.read_bytes() if sim.state.exists() else b""
        click(156, 396)  # Read Config
        read = wait_log(lambda b: b[len(written):].count(b"@SETUP") >= 1, 30)
        time.sleep(3)
        check(read, "Read Config: @SETUP reaches the simulator again")
        sim.settle()
        shot = args.out / "window-wine.png"
        shot.unlink(missing_ok=True)
        print(f"Xvfb status {x.proc.poll()}, program status {proc.poll()}")
        run(["import", "-display", x.display, "-window", wid, str(shot)], check=False)
        check(shot.exists(), f"screenshot kept: {shot}")
        check(len(state.splitlines()) > 10,
              f"the simulator keeps the written settings ({len(state.splitlines())} report lines)")
        (args.out / "window-wine.log").write_bytes(sim.log.read_bytes())
        # The Linux window writes these same commands (tst_write): compared with norvo-cli's write.
        linux_write = work / "linux-write.log"
        if linux_write.exists():
            cli_bytes = b"".join(bytes.fromhex(l.split(" ")[1])
                                 for l in linux_write.read_text().splitlines())

            def settings_commands(data):
                return [c for c in data.split(b"@")[1:] if c[:2].isdigit()]
            settings = settings_commands(cli_bytes)
            window = settings_commands(written)
            check(window == settings[:len(window)] and len(window) >= 16,
                  f"Write Config: the {len(window)} settings commands are the Linux build's")
    finally:
        xdotool(x.display, "key", "--clearmodifiers", "alt+F4")
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(5)
        wine.wait()
        x.stop()
        sim.stop()
        ini.unlink(missing_ok=True)


def installer_steps(args, wine, work):
    setup = next(args.build_windows.glob("norvo-config-*-windows-x64-setup.exe"), None)
    if not check(setup is not None, "the installer exists"):
        return
    # The manifest asks for no elevation: the user alone needs none; all users ask when chosen.
    level = re.search(rb'requestedExecutionLevel\s+level="(\w+)"', setup.read_bytes())
    check(level is not None and level.group(1) == b"asInvoker",
          f"the installer starts with the user's own rights "
          f"(requestedExecutionLevel {level.group(1).decode() if level else None})")
    prefix = Path(wine.env["WINEPREFIX"])
    stage = next((args.build_windows / "package").glob("norvo-config-*-windows-x64"))
    expected = sorted(str(p.relative_to(stage)) for p in stage.rglob("*") if p.is_file())
    for mode, root, hive in (
            ("/AllUsers", "drive_c/Program Files", "HKLM"),
            ("/CurrentUser", "drive_c/users/*/AppData/Local/Programs", "HKCU")):
        install_and_remove(wine, setup, prefix, stage, expected, mode, root, hive)


def install_and_remove(wine, setup, prefix, stage, expected, mode, root, hive):
    r = wine.cmd([setup, "/S", mode], timeout=300)
    wine.wait()
    check(r.returncode == 0, f"silent install {mode}: status {r.returncode}")
    target = next(prefix.glob(f"{root}/norvo-config"), prefix / "none")
    installed = sorted(str(p.relative_to(target)) for p in target.rglob("*") if p.is_file()) \
        if target.exists() else []
    check(installed == sorted(expected + ["uninstall.exe"]),
          f"{mode}: installed in {root}: the zip's {len(expected)} files and the uninstaller")
    menu = ("drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" if hive == "HKLM" else
            "drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")
    shortcut = list(prefix.glob(f"{menu}/Norvo CONFIG.lnk"))
    check(bool(shortcut), f"{mode}: a Start-menu entry")
    rc, out = wine.reg_query(hive + r"\Software\Classes\.norvo")
    check(rc == 0 and "NorvoConfig.Profile" in out, f"{mode}: .norvo opens with the program")
    rc, out = wine.reg_query(hive + r"\Software\Classes\NorvoConfig.Profile\shell\open\command")
    check(rc == 0 and "norvo-config.exe" in out, f"{mode}: the open command names norvo-config.exe")
    rc, out = wine.reg_query(hive + r"\Software\Classes\NorvoConfig.Profile\DefaultIcon")
    check(rc == 0 and "norvo-config.exe,0" in out, f"{mode}: the .norvo files show the program's icon")
    key = r"\Software\Microsoft\Windows\CurrentVersion\Uninstall\norvo-config"
    rc, out = wine.reg_query(hive + key)
    check(rc == 0 and "DisplayName" in out and mode in out,
          f"{mode}: an entry in Apps & features whose uninstaller removes the same install")
    other = "HKCU" if hive == "HKLM" else "HKLM"
    check(wine.reg_query(other + key)[0] != 0 and
          wine.reg_query(other + r"\Software\Classes\NorvoConfig.Profile")[0] != 0,
          f"{mode}: nothing written under {other}")

    # A settings file the user made beside the program stays on uninstall.
    (target / "DURUzuv.ini").write_bytes(b"[DURUzuv]\r\npar5=COM3\r\n")
    r = wine.cmd([win(target / "uninstall.exe"), "/S", mode], timeout=300)
    wine.wait()
    # The uninstaller copies itself away and returns at once; its copy finishes in the background.
    end = time.monotonic() + 60
    while time.monotonic() < end and (target / "uninstall.exe").exists():
        time.sleep(0.5)
        wine.wait()
    left = sorted(str(p.relative_to(target)) for p in target.rglob("*")) if target.exists() else []
    check(left == ["DURUzuv.ini"], f"{mode}: uninstalled: only the user's settings file is left "
          f"({left})")
    check(not shortcut[0].exists() if shortcut else True,
          f"{mode}: uninstalled: the Start-menu entry is gone")
    check(wine.reg_query(hive + r"\Software\Classes\.norvo")[0] != 0 and
          wine.reg_query(hive + r"\Software\Classes\NorvoConfig.Profile")[0] != 0 and
          wine.reg_query(hive + key)[0] != 0,
          f"{mode}: uninstalled: the association and the Apps entry are gone")
    shutil.rmtree(target, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-windows", type=Path, default=ROOT / "build-windows")
    parser.add_argument("--build-linux", type=Path, default=ROOT / "build")
    parser.add_argument("--shared", type=Path,
                        default=Path(os.environ.get("NORVO_SHARED", ROOT.parent / "shared")))
    parser.add_argument("--out", type=Path, default=None)
    parser.add_argument("--prefix", type=Path, default=None,
                        help="the Wine prefix (default: a new one in a temporary folder)")
    parser.add_argument("--steps", default="cli,loaded,ratio,window,installer",
                        help="which of cli, loaded, ratio, window and installer to run")
    parser.add_argument("--loaded-runs", default="12,6",
                        help="how many reads and writes the loaded step runs (READS,WRITES)")
    args = parser.parse_args()
    args.build_windows = args.build_windows.resolve()
    args.build_linux = args.build_linux.resolve()
    args.out = (args.out or args.build_windows / "wine-e2e").resolve()
    args.out.mkdir(parents=True, exist_ok=True)

    with tempfile.TemporaryDirectory(prefix="norvo-wine-") as tmp:
        work = Path(tmp)
        preload = work / "pty-modem-lines.so"
        run(["gcc", "-shared", "-fPIC", "-O2", str(args.shared / "qt-mingw/wine/pty-modem-lines.c"),
             "-o", str(preload), "-ldl"], check=True)
        stage = next((args.build_windows / "package").glob("norvo-config-*-windows-x64"))
        app = work / "app"
        shutil.copytree(stage, app)
        shutil.copy(args.build_windows / "Qt6SerialPort.dll", app / "Qt6SerialPort.dll")
        prefix = args.prefix or work / "wine"
        start = time.monotonic()
        wine = Wine(prefix, preload)
        print(f"Wine prefix ready in {time.monotonic() - start:.0f} s")
        link = work / "com1"
        link.symlink_to("/dev/null")
        check(wine.reg_add(r"HKLM\Software\Wine\Ports", "COM1", str(link)),
              "COM1 mapped in Wine's registry")

        # The factory settings as a profile, for the writes.
        run([str(args.build_linux / "norvo-cli"), "defaults", "-o", str(work / "defaults.norvo")],
            check=True, capture_output=True)
        steps = args.steps.split(",")
        if "cli" in steps:
            cli_steps(args, wine, app, work, link)
        if "loaded" in steps:
            reads, writes = (int(n) for n in args.loaded_runs.split(","))
            loaded_steps(args, wine, app, work, link, reads, writes)
        if "ratio" in steps:
            ratio = write_ratio(args, wine, app, work, link)
            if ratio is not None:
                (args.out / "write-ratio.txt").write_text(f"{ratio:.4f}\n")
        if "window" in steps:
            window_steps(args, wine, app, work, link)
        if "installer" in steps:
            installer_steps(args, wine, work)
        wine.cmd(["wineboot", "-k"])
        wine.wait()

    print(f"{len(failures)} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
