#!/usr/bin/env python3
"""Start-up and idle memory of the shipping program beside Chromium's app window, on the same built page.

Run from the repository top after building: python3 apps/desktop/bench/run.py [--runs N] [--shots DIR]
Needs DISPLAY (an Xvfb is started when it is unset). Both sides are timed alike: from spawn until
their window first shows a drawn page, that is until a screenshot of the window (its rectangle read
from the X screen) has a grey-level standard deviation above 0.03, an empty or one-colour window
having none. Each run starts on a fresh home and profile (so the page shows its welcome), with
nothing attached to either process; Chromium's `--app` window is 1200 x 800, the program's own
size, and gets the built page from a loopback server in a process of its own. The runs of the two
sides alternate; the figures are medians. After the start each side idles, then the memory of its
whole process tree is read. `--shots DIR` keeps, per run, the frame that counted and one taken when
idle, to see what was drawn.
"""
import argparse, collections, ctypes, ctypes.util, json, os, shutil, signal, subprocess, sys, tempfile, time

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', '..'))
BUILD = os.path.join(TOP, 'build', 'desktop')
DIST = os.path.join(TOP, 'web', 'dist')
# A window shows a drawn page once the grey levels (0 to 1) of its screenshot spread this much.
DRAWN_GREY_STDDEV = 0.03
# Every SAMPLE_STEP-th pixel of every SAMPLE_STEP-th row counts toward the spread (within 0.002 of
# all pixels on these pages, and fast enough to read the window every few milliseconds).
SAMPLE_STEP = 3
# The application window, not the 10 x 10 leader windows both toolkits map.
MIN_WINDOW_SIDE = 300
# A start that has drawn nothing by then fails.
WATCH_LIMIT_SECONDS = 40
# Then idle for memory.
IDLE_SECONDS = 7
# --test-type keeps away the bar that warns of --no-sandbox (needed as root).
CHROMIUM_FLAGS = ['--test-type', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
                  '--disable-sync', '--no-first-run', '--no-default-browser-check', '--window-size=1200,800']
# The page for Chromium: a threaded HTTP/1.1 server, in a process of its own so that reading the
# screen never holds up its answers.
SERVER = r"""
import functools, http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *args):
        pass
class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A browser that is stopped drops its open connections; anything else is printed.
        if not issubclass(sys.exc_info()[0], ConnectionError):
            super().handle_error(request, client_address)
server = Server(('127.0.0.1', 0), functools.partial(Handler, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()
"""


class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int), ('format', ctypes.c_int),
                ('data', ctypes.c_void_p), ('byte_order', ctypes.c_int), ('bitmap_unit', ctypes.c_int),
                ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int), ('depth', ctypes.c_int),
                ('bytes_per_line', ctypes.c_int), ('bits_per_pixel', ctypes.c_int), ('red_mask', ctypes.c_ulong),
                ('green_mask', ctypes.c_ulong), ('blue_mask', ctypes.c_ulong), ('obdata', ctypes.c_void_p),
                ('create_image', ctypes.c_void_p), ('destroy_image', ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [('x', ctypes.c_int), ('y', ctypes.c_int), ('width', ctypes.c_int), ('height', ctypes.c_int),
                ('border_width', ctypes.c_int), ('depth', ctypes.c_int), ('visual', ctypes.c_void_p),
                ('root', ctypes.c_ulong), ('class_', ctypes.c_int), ('bit_gravity', ctypes.c_int),
                ('win_gravity', ctypes.c_int), ('backing_store', ctypes.c_int), ('backing_planes', ctypes.c_ulong),
                ('backing_pixel', ctypes.c_ulong), ('save_under', ctypes.c_int), ('colormap', ctypes.c_ulong),
                ('map_installed', ctypes.c_int), ('map_state', ctypes.c_int), ('all_event_masks', ctypes.c_long),
                ('your_event_mask', ctypes.c_long), ('do_not_propagate_mask', ctypes.c_long),
                ('override_redirect', ctypes.c_int), ('screen', ctypes.c_void_p)]


X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class Screen:
    """Reads windows off the X screen through Xlib (an ImageMagick or xwd process per frame costs
    hundreds of milliseconds on a busy machine; one XGetImage a few)."""
    Z_PIXMAP = 2
    IS_VIEWABLE = 2

    def __init__(self):
        x = self.x = ctypes.CDLL(ctypes.util.find_library('X11'))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window may go between listing and reading it; Xlib's default handler would end this process.
        self.on_error = X_ERROR_HANDLER(lambda display, event: 0)
        x.XSetErrorHandler(self.on_error)
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise SystemExit(f"cannot open the X display {os.environ.get('DISPLAY')}")
        self.root = x.XDefaultRootWindow(self.display)
        self.width = x.XDisplayWidth(self.display, 0)
        self.height = x.XDisplayHeight(self.display, 0)

    def top_windows(self):
        """The ids of the root's children."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        ids = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        return ids

    def app_window(self, known):
        """The rectangle (x, y, width, height) on the screen of the largest shown top-level window not
        in `known`, or None while there is none."""
        best = None
        for window in self.top_windows():
            if window in known:
                continue
            a = XWindowAttributes()
            if not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(a)) or a.map_state != self.IS_VIEWABLE:
                continue
            if min(a.width, a.height) < MIN_WINDOW_SIDE:
                continue
            if best is None or a.width * a.height > best[2] * best[3]:
                best = (a.x, a.y, a.width, a.height)
        if best is None:
            return None
        # What of the window lies on the screen.
        x0, y0 = max(best[0], 0), max(best[1], 0)
        x1, y1 = min(best[0] + best[2], self.width), min(best[1] + best[3], self.height)
        return (x0, y0, x1 - x0, y1 - y0) if x1 > x0 and y1 > y0 else None

    def grab(self, rect):
        """The pixels of a rectangle of the screen: (width, height, rows of 32-bit pixels as bytes)."""
        x, y, w, h = rect
        image = self.x.XGetImage(self.display, self.root, x, y, w, h, 0xFFFFFFFF, self.Z_PIXMAP)
        if not image:
            return None
        try:
            img = image.contents
            if img.bits_per_pixel != 32:
                raise SystemExit(f'the screen has {img.bits_per_pixel} bits a pixel; run Xvfb with depth 24')
            stride = img.bytes_per_line
            data = ctypes.string_at(img.data, stride * img.height)
        finally:
            image.contents.destroy_image(ctypes.cast(image, ctypes.c_void_p))
        return w, h, [data[row * stride:row * stride + w * 4] for row in range(h)]

    def close(self):
        self.x.XCloseDisplay(self.display)


def grey_stddev(frame):
    """The standard deviation of the grey levels (Rec. 601 luma, 0 to 1) of a frame's sampled pixels."""
    _, _, rows = frame
    colours = collections.Counter()
    for row in rows[::SAMPLE_STEP]:
        colours.update(memoryview(row).cast('I')[::SAMPLE_STEP])
    n = total = squares = 0
    for pixel, count in colours.items():
        grey = (0.299 * ((pixel >> 16) & 255) + 0.587 * ((pixel >> 8) & 255) + 0.114 * (pixel & 255)) / 255
        n += count
        total += grey * count
        squares += grey * grey * count
    if n == 0:
        return 0.0
    mean = total / n
    return max(squares / n - mean * mean, 0.0) ** 0.5


def save_frame(frame, path):
    """Writes a frame as PNG (through ImageMagick) or, without it, as PPM."""
    w, h, rows = frame
    rgb = bytearray(w * h * 3)
    data = b''.join(rows)
    rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
    ppm = path + '.ppm'
    with open(ppm, 'wb') as f:
        f.write(b'P6 %d %d 255\n' % (w, h) + rgb)
    if shutil.which('convert') and subprocess.run(['convert', ppm, path + '.png']).returncode == 0:
        os.remove(ppm)


def watch_start(screen, spawn):
    """Spawns and reads the new window until it shows a drawn page; answers the process, the
    milliseconds from spawn to the first drawn frame, that frame, and each read's time and spread."""
    known = set(screen.top_windows())
    began = time.monotonic()
    proc = spawn()
    reads, last = [], None
    while True:
        rect = screen.app_window(known)
        at = time.monotonic()
        frame = screen.grab(rect) if rect else None
        if frame:
            # Most reads before the page show the same empty window: its spread is known.
            spread = last[1] if last and last[0] == frame else grey_stddev(frame)
            last = (frame, spread)
            reads.append(((at - began) * 1000, spread))
            if spread > DRAWN_GREY_STDDEV:
                return proc, (at - began) * 1000, frame, reads
        if at - began > WATCH_LIMIT_SECONDS:
            stop(proc)
            raise SystemExit(f'no drawn page within {WATCH_LIMIT_SECONDS} s of the start')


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


def fresh_profile_run(screen, command, prefix, shots, name):
    root = tempfile.mkdtemp(prefix=prefix)
    spawn = lambda: subprocess.Popen(command(root), env=fresh_env(root), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        proc, start_ms, drawn, reads = watch_start(screen, spawn)
        time.sleep(IDLE_SECONDS)
        pss, rss, kinds = memory_mb(proc.pid)
        if shots:
            rect = screen.app_window(set())
            idle = screen.grab(rect) if rect else None
            save_frame(drawn, f'{shots}/{name}-drawn')
            if idle:
                save_frame(idle, f'{shots}/{name}-idle')
            with open(f'{shots}/{name}-reads.txt', 'w') as f:
                f.writelines(f'{ms:.0f} ms {spread:.4f}\n' for ms, spread in reads)
        stop(proc)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f'{name}: {start_ms:.0f} ms to a drawn window, {rss:.0f} MB RSS when idle', file=sys.stderr)
    # The next run starts on an empty screen.
    time.sleep(1)
    # Reads a second while the window was there to read.
    rate = len(reads) / max((reads[-1][0] - reads[0][0]) / 1000, 0.001) if len(reads) > 1 else 0
    return start_ms, pss, rss, kinds, rate


def measure_host(screen, shots, run):
    return fresh_profile_run(screen, lambda root: [os.path.join(BUILD, 'quillmoor')], 'qm-bench-host-', shots,
                             f'host-{run}')


def measure_chromium(screen, port, shots, run):
    return fresh_profile_run(screen, lambda root: ['/usr/bin/chromium', f'--app=http://127.0.0.1:{port}/',
                                                    f'--user-data-dir={root}/profile', *CHROMIUM_FLAGS],
                             'qm-bench-chromium-', shots, f'chromium-{run}')


def serve(directory):
    """Starts the page's server; answers the process and its port."""
    server = subprocess.Popen([sys.executable, '-c', SERVER, directory], stdout=subprocess.PIPE, text=True)
    return server, int(server.stdout.readline())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--host-only', action='store_true', help='time the program alone (to compare builds)')
    parser.add_argument('--shots', help='a folder for each run\'s counted and idle frames')
    args = parser.parse_args()
    subprocess.run(['cmake', '--build', BUILD, '--target', 'quillmoor', '-j3'], check=True, stdout=subprocess.DEVNULL)
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    xvfb = None
    if not os.environ.get('DISPLAY'):
        xvfb = subprocess.Popen(['Xvfb', ':97', '-screen', '0', '1400x1000x24', '-nolisten', 'tcp'], stderr=subprocess.DEVNULL)
        os.environ['DISPLAY'] = ':97'
        time.sleep(1)
    server, port = serve(DIST)
    screen = Screen()
    results = {'host': [], 'chromium': []}
    load_before = os.getloadavg()
    try:
        for run in range(1, args.runs + 1):
            results['host'].append(measure_host(screen, args.shots, run))
            if not args.host_only:
                results['chromium'].append(measure_chromium(screen, port, args.shots, run))
    finally:
        load_after = os.getloadavg()
        screen.close()
        server.terminate()
        server.wait()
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
    reads = [r[4] for rows in results.values() for r in rows]
    print(f"load average before {load_before[0]:.1f}, after {load_after[0]:.1f} (of {os.cpu_count()} cores); "
          f"{min(reads):.0f} to {max(reads):.0f} window reads a second")
    each = lambda name: ', '.join(f'{r[0]:.0f}' for r in results[name])
    h, c = summary['host'], summary.get('chromium')
    if c is None:
        print(f"spawn to a drawn window: host {h['start_ms']:.0f} ms (each run: {each('host')}); "
              f"idle memory (RSS) {h['rss_mb']:.0f} MB")
    else:
        print(f"spawn to a drawn window: host {h['start_ms']:.0f} ms ({each('host')}), chromium {c['start_ms']:.0f} ms "
              f"({each('chromium')}), ratio {h['start_ms'] / c['start_ms']:.2f}")
        print(f"idle memory (PSS): host {h['pss_mb']:.0f} MB, chromium {c['pss_mb']:.0f} MB, ratio {h['pss_mb'] / c['pss_mb']:.2f}")
        print(f"idle memory (RSS): host {h['rss_mb']:.0f} MB, chromium {c['rss_mb']:.0f} MB, ratio {h['rss_mb'] / c['rss_mb']:.2f}")
    for name in summary:
        print(f"{name} by process (RSS / PSS MB): " + ", ".join(
            f"{k} {v['rss_mb']:.0f} / {v['pss_mb']:.0f}" for k, v in summary[name]['processes'].items() if v['rss_mb'] >= 1))
    print(json.dumps({'runs': args.runs, 'load': [load_before[0], load_after[0]], 'median': summary,
                      'all': {k: [r[:3] for r in rows] for k, rows in results.items()}}))


if __name__ == '__main__':
    sys.exit(main())
