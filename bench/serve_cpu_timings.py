#!/usr/bin/python3
"""What `kelvra --serve` spends on processor time while one client sends it
small commands, as a student's window does, each waiting for its answer:
- back to back: the server's processor time over the wall time (the cores
  it keeps busy) and its processor time per request;
- paced at 20 requests a second, as a student's clicks and the reads that
  show them come: the processor time per request, which then holds
  whatever a thread spends waiting awake between requests;
- idle for a while after the paced run: the cores used with nothing to do.

Two small commands are timed: read_math_item (the service answers it from
its store, with no computation) and run_math_operation's Euclid rows of two
40-digit integers (an exact computation on a blocking thread, a new request
id and timedCall each time, so no call is answered from a kept answer).
The server's processor time is the sum of its threads' times on a processor
(/proc/<pid>/task/*/schedstat, in nanoseconds), read before and after each
stretch. The figures print as medians over ROUNDS rounds.

Usage: bench/serve_cpu_timings.py [KELVRA_BINARY]
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marker_vs_cas  # noqa: E402  (the server it starts)
from operation_ipc_timings import Notebook, euclid_operation, new_id  # noqa: E402

ROUNDS = 5
BACK_TO_BACK_SECONDS = 2.0
PACED_PER_SECOND = 20
PACED_REQUESTS = 60
IDLE_SECONDS = 1.0


def server_cpu_seconds(pid):
    """The processor time of every thread of the server, in seconds."""
    total = 0
    folder = f"/proc/{pid}/task"
    for thread in os.listdir(folder):
        try:
            with open(f"{folder}/{thread}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended between the listing and the read
    return total / 1e9


def make_commands(server):
    notebook = Notebook(server)
    request, wrong = euclid_operation(notebook)
    version = request["item"]["versionId"]
    calls = [0]

    def read_item():
        ok, answer = server.call("read_math_item", {"notebookId": notebook.id, "versionId": version})
        if not ok:
            sys.exit(f"serve_cpu_timings: read_math_item refused: {answer}")

    def euclid():
        calls[0] += 1
        args = {"notebookId": notebook.id, "requestId": new_id(), **request, "timedCall": calls[0]}
        ok, answer = server.call("run_math_operation", args)
        if not ok or not isinstance(answer, dict) or wrong(answer.get("result", {})) is not None:
            sys.exit(f"serve_cpu_timings: run_math_operation refused or wrong: {answer}")

    return [("read_math_item", read_item), ("run_math_operation euclid", euclid)]


def back_to_back(pid, command):
    """(cores, processor ms per request) over BACK_TO_BACK_SECONDS of calls."""
    cpu, began = server_cpu_seconds(pid), time.perf_counter()
    requests = 0
    while time.perf_counter() - began < BACK_TO_BACK_SECONDS:
        command()
        requests += 1
    wall, spent = time.perf_counter() - began, server_cpu_seconds(pid) - cpu
    return spent / wall, spent * 1000 / requests


def paced(pid, command):
    """Processor ms per request at PACED_PER_SECOND requests a second."""
    period = 1.0 / PACED_PER_SECOND
    cpu, began = server_cpu_seconds(pid), time.perf_counter()
    for call in range(PACED_REQUESTS):
        command()
        pause = began + (call + 1) * period - time.perf_counter()
        if pause > 0:
            time.sleep(pause)
    return (server_cpu_seconds(pid) - cpu) * 1000 / PACED_REQUESTS


def idle(pid):
    cpu, began = server_cpu_seconds(pid), time.perf_counter()
    time.sleep(IDLE_SECONDS)
    return (server_cpu_seconds(pid) - cpu) / (time.perf_counter() - began)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else marker_vs_cas.DEFAULT_BINARY
    server = marker_vs_cas.KelvraServer(binary)
    try:
        pid = server.process.pid
        commands = make_commands(server)
        for _, command in commands:
            for _ in range(20):
                command()  # what is read once
        rows = {name: [] for name, _ in commands}
        idles = []
        for _ in range(ROUNDS):
            for name, command in commands:
                cores, per_request = back_to_back(pid, command)
                rows[name].append((cores, per_request, paced(pid, command)))
            idles.append(idle(pid))
        for name, figures in rows.items():
            cores, per_request, at_pace = (statistics.median(column) for column in zip(*figures))
            print(f"{name:26s} back to back {cores:5.2f} cores, {per_request:6.3f} ms CPU a request;"
                  f" at {PACED_PER_SECOND}/s {at_pace:6.3f} ms CPU a request")
        print(f"{'idle':26s} {statistics.median(idles):5.3f} cores")
    finally:
        server.close()


if __name__ == "__main__":
    main()
