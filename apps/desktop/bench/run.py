#!/usr/bin/env python3
"""Start-up and idle memory of the host beside Chromium's app window, on the same built page.

Run from the repository top after building: python3 apps/desktop/bench/run.py [--runs N]
Needs DISPLAY (an Xvfb is started when it is unset). Prints both figures and their ratios.
"""
import argparse, functools, http.server, json, os, shutil, signal, socketserver, subprocess, sys, tempfile, threading, time

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', '..'))
BUILD = os.path.join(TOP, 'build', 'desktop')
DIST = os.path.join(TOP, 'web', 'dist')
IDLE_SECONDS = 6
CHROMIUM_FLAGS = ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
                  '--disable-sync', '--no-first-run', '--no-default-browser-check', '--window-size=1200,800']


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


def measure_host():
    root = tempfile.mkdtemp(prefix='qm-bench-host-')
    start = time.time() * 1000
    proc = subprocess.Popen([os.path.join(BUILD, 'qm_bench'), str((IDLE_SECONDS + 4) * 1000)], env=fresh_env(root),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    painted = json.loads(proc.stdout.readline())['first_paint_epoch_ms']
    time.sleep(IDLE_SECONDS)
    pss, rss, kinds = memory_mb(proc.pid)
    stop(proc)
    shutil.rmtree(root, ignore_errors=True)
    return painted - start, pss, rss, kinds


def measure_chromium(port):
    root = tempfile.mkdtemp(prefix='qm-bench-chromium-')
    debug_port = port + 1
    start = time.time() * 1000
    proc = subprocess.Popen(['/usr/bin/chromium', f'--app=http://127.0.0.1:{port}/', f'--user-data-dir={root}/profile',
                             f'--remote-debugging-port={debug_port}', *CHROMIUM_FLAGS], env=fresh_env(root),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    probe = subprocess.run(['node', os.path.join(os.path.dirname(__file__), 'chromium_probe.mjs'), str(debug_port),
                            os.path.join(TOP, 'web')], capture_output=True, text=True, timeout=60)
    painted = json.loads(probe.stdout.strip().splitlines()[-1])['first_paint_epoch_ms']
    time.sleep(IDLE_SECONDS)
    pss, rss, kinds = memory_mb(proc.pid)
    stop(proc)
    shutil.rmtree(root, ignore_errors=True)
    return painted - start, pss, rss, kinds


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
    args = parser.parse_args()
    subprocess.run(['cmake', '--build', BUILD, '--target', 'qm_bench', '-j8'], check=True, stdout=subprocess.DEVNULL)
    xvfb = None
    if not os.environ.get('DISPLAY'):
        xvfb = subprocess.Popen(['Xvfb', ':97', '-screen', '0', '1400x1000x24'], stderr=subprocess.DEVNULL)
        os.environ['DISPLAY'] = ':97'
        time.sleep(1)
    server = serve(DIST)
    port = server.server_address[1]
    results = {'host': [], 'chromium': []}
    try:
        for _ in range(args.runs):
            results['host'].append(measure_host())
            results['chromium'].append(measure_chromium(port))
    finally:
        server.shutdown()
        if xvfb:
            xvfb.terminate()
    median = lambda xs: sorted(xs)[len(xs) // 2]
    summary = {name: {'start_ms': median([r[0] for r in rows]), 'pss_mb': median([r[1] for r in rows]),
                      'rss_mb': median([r[2] for r in rows])} for name, rows in results.items()}
    # Where the memory goes: each kind of process, median over the runs (PSS shifts with whatever
    # else on the machine maps the same libraries; RSS does not).
    for name, rows in results.items():
        kinds = sorted({k for r in rows for k in r[3]})
        summary[name]['processes'] = {k: {m: median([r[3].get(k, {}).get(m, 0) for r in rows]) for m in ('pss_mb', 'rss_mb')}
                                      for k in kinds}
    h, c = summary['host'], summary['chromium']
    print(f"start-up to first paint: host {h['start_ms']:.0f} ms, chromium {c['start_ms']:.0f} ms, "
          f"ratio {h['start_ms'] / c['start_ms']:.2f}")
    print(f"idle memory (PSS): host {h['pss_mb']:.0f} MB, chromium {c['pss_mb']:.0f} MB, ratio {h['pss_mb'] / c['pss_mb']:.2f}")
    print(f"idle memory (RSS): host {h['rss_mb']:.0f} MB, chromium {c['rss_mb']:.0f} MB, ratio {h['rss_mb'] / c['rss_mb']:.2f}")
    for name in ('host', 'chromium'):
        print(f"{name} by process (RSS / PSS MB): " + ", ".join(
            f"{k} {v['rss_mb']:.0f} / {v['pss_mb']:.0f}" for k, v in summary[name]['processes'].items() if v['rss_mb'] >= 1))
    print(json.dumps({'runs': args.runs, 'median': summary, 'all': {k: [r[:3] for r in rows] for k, rows in results.items()}}))


if __name__ == '__main__':
    sys.exit(main())
