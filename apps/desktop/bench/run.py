#!/usr/bin/env python3
"""Start-up and idle memory of the shipping program beside Chromium's app window, on the same built page.

Run from the repository top after building: python3 apps/desktop/bench/run.py [--runs N]
Needs DISPLAY (an Xvfb is started when it is unset). Both sides are timed alike: from spawn until
the X screen shows the content it settles on, read from the screen as a person would see it, with
nothing attached to either process; then the idle memory of the whole process tree. Every run
starts on a fresh profile. Prints both figures and their ratios.
"""
import argparse, ctypes, ctypes.util, functools, http.server, json, os, shutil, signal, socketserver, subprocess, sys, tempfile, threading, time

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', '..'))
BUILD = os.path.join(TOP, 'build', 'desktop')
DIST = os.path.join(TOP, 'web', 'dist')
# The screen has settled once it stayed the same this long after it first changed; the content
# is the picture it settled on. A start that has not settled by WATCH_LIMIT_SECONDS fails.
SETTLED_SECONDS = 3
WATCH_LIMIT_SECONDS = 40
# Then idle for memory.
IDLE_SECONDS = 4
# A frame shows the content once it differs from the settled one in at most this share of the
# sampled pixels (a caret that blinks, a clock that turns).
CONTENT_TOLERANCE = 0.005
# Every SAMPLE_STEP-th pixel of every SAMPLE_STEP-th row is compared.
SAMPLE_STEP = 4
# --test-type keeps away the bar that warns of --no-sandbox (needed as root): it comes seconds after
# the page and would count as the content the window settles on.
CHROMIUM_FLAGS = ['--test-type', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
                  '--disable-sync', '--no-first-run', '--no-default-browser-check', '--window-size=1200,800']


class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int), ('format', ctypes.c_int),
                ('data', ctypes.c_void_p), ('byte_order', ctypes.c_int), ('bitmap_unit', ctypes.c_int),
                ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int), ('depth', ctypes.c_int),
                ('bytes_per_line', ctypes.c_int), ('bits_per_pixel', ctypes.c_int), ('red_mask', ctypes.c_ulong),
                ('green_mask', ctypes.c_ulong), ('blue_mask', ctypes.c_ulong), ('obdata', ctypes.c_void_p),
                ('create_image', ctypes.c_void_p), ('destroy_image', ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class Screen:
    """Reads the X screen's root window through Xlib (an ImageMagick or xwd process per frame costs
    hundreds of milliseconds on a busy machine; one XGetImage a few)."""
    Z_PIXMAP = 2

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library('X11'))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XDisplayWidth.argtypes = self.x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise SystemExit(f"cannot open the X display {os.environ.get('DISPLAY')}")
        self.root = self.x.XDefaultRootWindow(self.display)
        self.width = self.x.XDisplayWidth(self.display, 0)
        self.height = self.x.XDisplayHeight(self.display, 0)

    def sample(self):
        """A sparse copy of the screen's pixels, enough to tell one picture from another."""
        image = self.x.XGetImage(self.display, self.root, 0, 0, self.width, self.height, 0xFFFFFFFF, self.Z_PIXMAP)
        try:
            img = image.contents
            stride, bpp = img.bytes_per_line, img.bits_per_pixel // 8
            data = ctypes.string_at(img.data, stride * img.height)
        finally:
            image.contents.destroy_image(ctypes.cast(image, ctypes.c_void_p))
        rows = [data[y * stride:y * stride + self.width * bpp:bpp * SAMPLE_STEP] for y in range(0, self.height, SAMPLE_STEP)]
        # One byte per sampled pixel (its blue channel): enough for text and fills on these pages.
        return b''.join(rows)

    def close(self):
        self.x.XCloseDisplay(self.display)


def differing_share(a, b):
    if len(a) != len(b):
        return 1.0
    return sum(1 for x, y in zip(a, b) if x != y) / len(a)


def watch_start(screen, spawn):
    """Spawns and reads the screen until it has settled; answers the process, the milliseconds from
    spawn to the first frame from which on the screen shows the settled content, and the frames read."""
    blank = screen.sample()
    frames = []
    began = time.monotonic()
    proc = spawn()
    stable_since = None
    while True:
        at = time.monotonic()
        frame = screen.sample()
        if frames and differing_share(frame, frames[-1][1]) <= CONTENT_TOLERANCE:
            # Compared with the first frame of the still run, so a slow drift does not count as still.
            if stable_since is not None and differing_share(frame, frames[stable_since][1]) > CONTENT_TOLERANCE:
                stable_since = len(frames)
        else:
            stable_since = len(frames)
        frames.append((at, frame))
        changed = differing_share(frames[stable_since][1], blank) > CONTENT_TOLERANCE
        if changed and at - frames[stable_since][0] >= SETTLED_SECONDS:
            break
        if at - began > WATCH_LIMIT_SECONDS:
            stop(proc)
            raise SystemExit(f'the screen did not settle within {WATCH_LIMIT_SECONDS} s of the start')
    settled = frames[stable_since][1]
    first = stable_since
    # A frame of the content may come, go (a late repaint) and come back: the earliest run that stays counts.
    while first > 0 and differing_share(frames[first - 1][1], settled) <= CONTENT_TOLERANCE:
        first -= 1
    return proc, (frames[first][0] - began) * 1000, len(frames) / (frames[-1][0] - began)


def tree(pid):
    """The pid and all its descendants."""
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open(f'/proc/{entry}/stat') as f:
                    ppid = int(f.read().rsplit(')', 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except OSError:
                pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def memory_by_process(pid):
    """PSS and RSS in MB of each kind of process in a tree (by its command name), summed per kind."""
    kinds = {}
    for p in tree(pid):
        try:
            with open(f'/proc/{p}/comm') as f:
                name = f.read().strip()
            with open(f'/proc/{p}/cmdline') as f:
                kind = [a[7:] for a in f.read().replace('\0', ' ').split() if a.startswith('--type=')]
            if kind:  # Chromium's processes share one name and differ by their type (their arguments are one string)
                name = f'{name} {kind[0]}'
            pss = rss = 0
            with open(f'/proc/{p}/smaps_rollup') as f:
                for line in f:
                    if line.startswith('Pss:'):
                        pss += int(line.split()[1])
                    elif line.startswith('Rss:'):
                        rss += int(line.split()[1])
        except OSError:
            continue
        kind = kinds.setdefault(name, {'pss_mb': 0, 'rss_mb': 0})
        kind['pss_mb'] += pss / 1024
        kind['rss_mb'] += rss / 1024
    return kinds


def memory_mb(pid):
    """Summed PSS and RSS of a process tree, in MB, and the same per kind of process."""
    kinds = memory_by_process(pid)
    return sum(k['pss_mb'] for k in kinds.values()), sum(k['rss_mb'] for k in kinds.values()), kinds


def fresh_env(root):
    env = dict(os.environ)
    for name, sub in (('HOME', ''), ('XDG_DATA_HOME', 'data'), ('XDG_CACHE_HOME', 'cache'), ('XDG_CONFIG_HOME', 'config')):
        path = os.path.join(root, sub)
        os.makedirs(path, exist_ok=True)
        env[name] = path
    return env


def stop(proc):
    try:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(timeout=10)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        os.killpg(proc.pid, signal.SIGKILL)


def fresh_profile_run(screen, command, prefix):
    root = tempfile.mkdtemp(prefix=prefix)
    spawn = lambda: subprocess.Popen(command(root), env=fresh_env(root), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        proc, start_ms, frames = watch_start(screen, spawn)
        time.sleep(IDLE_SECONDS)
        pss, rss, kinds = memory_mb(proc.pid)
        stop(proc)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    # The next run starts on an empty screen.
    time.sleep(1)
    return start_ms, pss, rss, kinds, frames


def measure_host(screen):
    return fresh_profile_run(screen, lambda root: [os.path.join(BUILD, 'quillmoor')], 'qm-bench-host-')


def measure_chromium(screen, port):
    return fresh_profile_run(screen, lambda root: ['/usr/bin/chromium', f'--app=http://127.0.0.1:{port}/',
                                                    f'--user-data-dir={root}/profile', *CHROMIUM_FLAGS],
                             'qm-bench-chromium-')


def serve(directory):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    handler = functools.partial(Quiet, directory=directory)
    server = socketserver.TCPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--host-only', action='store_true', help='time the program alone (to compare builds)')
    args = parser.parse_args()
    subprocess.run(['cmake', '--build', BUILD, '--target', 'quillmoor', '-j3'], check=True, stdout=subprocess.DEVNULL)
    xvfb = None
    if not os.environ.get('DISPLAY'):
        xvfb = subprocess.Popen(['Xvfb', ':97', '-screen', '0', '1400x1000x24'], stderr=subprocess.DEVNULL)
        os.environ['DISPLAY'] = ':97'
        time.sleep(1)
    server = serve(DIST)
    port = server.server_address[1]
    screen = Screen()
    results = {'host': [], 'chromium': []}
    load_before = os.getloadavg()
    try:
        for _ in range(args.runs):
            results['host'].append(measure_host(screen))
            if not args.host_only:
                results['chromium'].append(measure_chromium(screen, port))
    finally:
        load_after = os.getloadavg()
        screen.close()
        server.shutdown()
        if xvfb:
            xvfb.terminate()
    median = lambda xs: sorted(xs)[len(xs) // 2]
    summary = {name: {'start_ms': median([r[0] for r in rows]), 'pss_mb': median([r[1] for r in rows]),
                      'rss_mb': median([r[2] for r in rows])} for name, rows in results.items() if rows}
    # Where the memory goes: each kind of process, median over the runs (PSS shifts with whatever
    # else on the machine maps the same libraries; RSS does not).
    for name, rows in results.items():
        if not rows:
            continue
        kinds = sorted({k for r in rows for k in r[3]})
        summary[name]['processes'] = {k: {m: median([r[3].get(k, {}).get(m, 0) for r in rows]) for m in ('pss_mb', 'rss_mb')}
                                      for k in kinds}
    frames = [r[4] for rows in results.values() for r in rows]
    print(f"load average before {load_before[0]:.1f}, after {load_after[0]:.1f} (of {os.cpu_count()} cores); "
          f"{min(frames):.0f} to {max(frames):.0f} screen reads a second")
    h, c = summary['host'], summary.get('chromium')
    if c is None:
        print(f"start to content on the screen: host {h['start_ms']:.0f} ms (each run: "
              + ", ".join(f"{r[0]:.0f}" for r in results['host']) + f"); idle memory (RSS) {h['rss_mb']:.0f} MB")
    else:
        print(f"start to content on the screen: host {h['start_ms']:.0f} ms, chromium {c['start_ms']:.0f} ms, "
              f"ratio {h['start_ms'] / c['start_ms']:.2f}")
        print(f"idle memory (PSS): host {h['pss_mb']:.0f} MB, chromium {c['pss_mb']:.0f} MB, ratio {h['pss_mb'] / c['pss_mb']:.2f}")
        print(f"idle memory (RSS): host {h['rss_mb']:.0f} MB, chromium {c['rss_mb']:.0f} MB, ratio {h['rss_mb'] / c['rss_mb']:.2f}")
    for name in summary:
        print(f"{name} by process (RSS / PSS MB): " + ", ".join(
            f"{k} {v['rss_mb']:.0f} / {v['pss_mb']:.0f}" for k, v in summary[name]['processes'].items() if v['rss_mb'] >= 1))
    print(json.dumps({'runs': args.runs, 'load': [load_before[0], load_after[0]], 'median': summary,
                      'all': {k: [r[:3] for r in rows] for k, rows in results.items()}}))


if __name__ == '__main__':
    sys.exit(main())
