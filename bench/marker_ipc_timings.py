#!/usr/bin/python3
"""mark_lines through `kelvra --serve`, as the window sends it: the median
and 95th percentile of 30 calls for the empty working and workings of 1, 3
and 20 lines (right steps of linear equations), each call a working not
judged before, then the same workings sent again, as the live check sends
them while a student pauses, and the live check while a student types:
30 lines judged before and a last line new at each call, against a
working of that one line alone. Prints each figure beside its bound.

Usage: bench/marker_ipc_timings.py [KELVRA_BINARY]
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import marker_vs_cas  # noqa: E402  (the server it starts)

CALLS = 30
# (lines, median bound, 95th percentile bound) in milliseconds, for a
# working judged cold.
BOUNDS = [(0, 0.5, None), (1, 0.15, None), (3, 0.4, None), (20, 2.5, 12.0)]


def working(lines, start):
    """2x + 1 = 2k + 1, 2x = 2k, x = k for k from `start` on: a new `start`
    gives a working never judged before."""
    out = []
    k = start
    while len(out) < lines:
        for text in (f"2x + 1 = {2 * k + 1}", f"2x = {2 * k}", f"x = {k}"):
            if len(out) < lines:
                out.append({"text": text})
        k += 1
    return {"lines": out, "notation": "en"}


def timed(server, args):
    began = time.perf_counter()
    ok, answer = server.call("mark_lines", args)
    elapsed = (time.perf_counter() - began) * 1000
    if not ok:
        sys.exit(f"marker_ipc_timings: mark_lines refused: {answer}")
    return elapsed


def figures(times):
    times = sorted(times)
    return statistics.median(times), times[max(0, round(0.95 * len(times)) - 1)]


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else marker_vs_cas.DEFAULT_BINARY
    server = marker_vs_cas.KelvraServer(binary)
    try:
        timed(server, working(3, 1))  # the first call pays what is read once
        start = 1000
        for lines, median_bound, p95_bound in BOUNDS:
            cold = []
            for _ in range(CALLS):
                start += 100
                cold.append(timed(server, working(lines, start)))
            again = [timed(server, working(lines, start)) for _ in range(CALLS)]
            median, p95 = figures(cold)
            again_median, _ = figures(again)
            bound = f"(bound {median_bound} ms" + (f", p95 {p95_bound} ms)" if p95_bound else ")")
            print(
                f"{lines:2d} lines: new working median {median:6.2f} ms p95 {p95:6.2f} ms {bound:26s}"
                f" the same again median {again_median:6.2f} ms"
            )
        # The live check: the page's 30 lines stay, the line being typed
        # changes at every call.
        page = working(30, 1)["lines"]
        typed = []
        alone = []
        for call in range(CALLS):
            start += 100
            last = {"text": f"x = {start}"}
            typed.append(timed(server, {"lines": page + [last], "notation": "en"}))
            alone.append(timed(server, {"lines": [{"text": f"3x = {start}"}], "notation": "en"}))
        median, p95 = figures(typed)
        alone_median, _ = figures(alone)
        print(
            f"live check, 30 lines + 1 typed: median {median:6.2f} ms p95 {p95:6.2f} ms"
            f" (bound: one line alone, median {alone_median:6.2f} ms)"
        )
    finally:
        server.close()


if __name__ == "__main__":
    main()
