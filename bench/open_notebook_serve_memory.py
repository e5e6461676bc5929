#!/usr/bin/python3
"""How far the peak resident memory of `kelvra --serve` rises over one
open_notebook of an answer of about 5.7 MiB, and over 16 of them sent at
once on connections of their own, as 16 windows would: the notebook holds
2,600 pen strokes of 40 samples, written through apply_ink_edit as the
window writes them, and is opened once before anything is measured, so that
the store's own cache of the pages read is part of the level the figures
rise from. Each figure is the program's peak (VmHWM, reset through
/proc/<pid>/clear_refs before each measure) less its resident memory just
before the calls, beside the answer's size; every answer is read whole by
its client. The median of three rounds is printed. The allocator gives
freed pages back from a background thread after a delay, so a figure counts
what an earlier call left too; MALLOC_CONF=dirty_decay_ms:0,muzzy_decay_ms:0
in the environment makes it give them back at once.

Usage: bench/open_notebook_serve_memory.py [KELVRA_BINARY]
"""

import http.client
import json
import os
import statistics
import sys
import threading
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import marker_vs_cas  # noqa: E402  (the server it starts)

STROKES = 2_600
SAMPLES_PER_STROKE = 40
CONCURRENT_OPENS = 16
ROUNDS = 3
MIB = 1 << 20


def stroke(index):
    """The pen stroke of the in-process benchmark's pen_stroke_value."""
    samples = []
    for i in range(SAMPLES_PER_STROKE):
        t = i / SAMPLES_PER_STROKE
        samples.append({"x": 100.0 + 900.0 * t, "y": 50.0 + 700.0 * t, "elapsedMs": 8.0 * i, "pressure": 0.5})
    return {"id": f"stroke-{index}", "surface": {"width": 1200.0, "height": 900.0}, "pointerType": "pen",
            "samples": samples}


def status_kib(pid, field):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} in /proc/{pid}/status")


def reset_peak(pid):
    with open(f"/proc/{pid}/clear_refs", "w", encoding="ascii") as refs:
        refs.write("5")


def refused(what, answer):
    sys.exit(f"open_notebook_serve_memory: {what} refused: {answer}")


def fill_notebook(server):
    ok, created = server.call("create_notebook", {"commandId": str(uuid.uuid4()), "title": "Long page"})
    if not ok:
        refused("create_notebook", created)
    notebook = created["notebook"]["id"]
    revision = created["notebook"]["revision"]
    for index in range(STROKES):
        envelope = {"commandId": str(uuid.uuid4()), "notebookId": notebook, "expectedRevision": revision,
                    "payload": {"addStroke": stroke(index)}}
        ok, answer = server.call("apply_ink_edit", envelope)
        if not ok:
            refused("apply_ink_edit", answer)
        revision = answer["notebook"]["revision"]
    return notebook


def open_notebook(server, notebook, sizes, start):
    """One open on a connection of its own; its answer's size is kept."""
    connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=600)
    headers = {"Host": f"127.0.0.1:{server.port}", "X-Kelvra-Token": server.token,
               "Content-Type": "application/json"}
    body = json.dumps({"args": {"notebookId": notebook}})
    start.wait()
    connection.request("POST", "/ipc/open_notebook", body, headers)
    response = connection.getresponse()
    text = response.read()
    connection.close()
    if response.status != 200:
        refused("open_notebook", text[:300])
    sizes.append(len(text))


def rise_mib(server, notebook, opens):
    """The peak's rise over `opens` opens sent at once, and one answer's size."""
    pid = server.process.pid
    sizes = []
    start = threading.Barrier(opens + 1)
    clients = [threading.Thread(target=open_notebook, args=(server, notebook, sizes, start)) for _ in range(opens)]
    for client in clients:
        client.start()
    before = status_kib(pid, "VmRSS")
    reset_peak(pid)
    start.wait()
    for client in clients:
        client.join()
    peak = status_kib(pid, "VmHWM")
    return max(0, peak - before) * 1024 / MIB, max(sizes) / MIB


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/kelvra"
    server = marker_vs_cas.KelvraServer(binary)
    try:
        notebook = fill_notebook(server)
        rise_mib(server, notebook, 1)
        alone, together, answer = [], [], 0.0
        # The single opens first: the pages the allocator keeps after 16 at
        # once would hide what one open takes.
        for _ in range(ROUNDS):
            rise, answer = rise_mib(server, notebook, 1)
            alone.append(rise)
        for _ in range(ROUNDS):
            rise, _ = rise_mib(server, notebook, CONCURRENT_OPENS)
            together.append(rise)
        one = statistics.median(alone)
        many = statistics.median(together)
        print(f"open_notebook through kelvra --serve at {STROKES} strokes: answer {answer:.1f} MiB; "
              f"alone +{one:.1f} MiB ({one / answer:.2f} times the answer); "
              f"{CONCURRENT_OPENS} at once +{many:.1f} MiB ({many / answer:.2f} times one answer)")
        print(f"  rounds alone {[round(r, 1) for r in alone]}, together {[round(r, 1) for r in together]}")
    finally:
        server.close()


if __name__ == "__main__":
    main()
