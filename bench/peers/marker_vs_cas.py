#!/usr/bin/python3
"""Kelvra's marker against a computer algebra system on the same workings.

Each working is a list of equation lines in x. The CAS side (SymPy) calls a
line right when its real solution set equals the previous line's, and wrong
otherwise; that is the whole of its judgement. The Kelvra side starts
`kelvra --serve` over fresh data and cache folders and sends each working to
`mark_lines`. Both sides judge every working once to warm up and to compare
their verdicts, then --repeats more rounds of all the workings; the median
time of each working over the rounds is kept. SymPy is timed twice: with its
cache cleared once at the start of every round, as a checking server keeps
it warm across the students of a round (a working repeated within a round
would otherwise be answered from it: no working is), and with its cache
kept across rounds, as Kelvra keeps what it has read and prepared while it
runs. Kelvra
answers a working it judged before from the markings it kept, so it is
timed on each working as new to it (every timed call pads the lines with
its own number of trailing spaces, which the marker trims: the verdicts are
checked to be the same) and on the same working again.

Prints milliseconds per line on each side and the ratio Kelvra / CAS, for
the short workings (2-3 lines), the 20-line ones and all of them, the short
workings' ratio beside its bound.

Usage: bench/peers/marker_vs_cas.py [KELVRA_BINARY] [--repeats N]
Needs Debian's python3-sympy, hence Debian's /usr/bin/python3.
"""

import argparse
import http.client
import json
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

import sympy
from sympy.core.cache import clear_cache
from sympy.parsing.sympy_parser import (
    convert_xor,
    implicit_multiplication_application,
    parse_expr,
    standard_transformations,
)

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_BINARY = os.path.join(REPOSITORY, "build", "release", "kelvra")
# How long the program may take to print its address and to become ready.
START_TIMEOUT_SECONDS = 30
DEFAULT_REPEATS = 7
# Kelvra / CAS on the short workings, the CAS's cache cleared once a round.
SHORT_RATIO_BOUND = 0.5

# Lines are written as a student types them for Kelvra. A line is one
# equation, or the roots of the line before joined by "∨", as a working ends.
SHORT_WORKINGS = [
    # linear
    ["2x + 1 = 5", "2x = 4", "x = 2"],
    ["2x + 1 = 5", "2x = 6", "x = 3"],
    ["3x - 7 = 8", "3x = 15", "x = 5"],
    ["5x + 2 = 3x - 6", "2x = -8", "x = -4"],
    ["4 - x = 10", "x = 6"],
    ["3(x - 2) = 2x + 1", "3x - 6 = 2x + 1", "x = 7"],
    ["7x = 21", "x = 3"],
    ["2(x + 3) = 14", "2x + 3 = 14"],
    # quadratic
    ["x^2 = 9", "x = 3"],
    ["x^2 - 4 = 0", "x^2 = 4"],
    ["x^2 - 5x + 6 = 0", "x^2 - 5x = -6"],
    ["x^2 + 2x + 1 = 0", "(x + 1)^2 = 0", "x + 1 = 0"],
    ["x^2 - 6x = 0", "x - 6 = 0"],
    ["2x^2 = 18", "x^2 = 9"],
    # factorised
    ["x^2 - 5x + 6 = 0", "(x - 2)(x - 3) = 0"],
    ["x^2 + x - 6 = 0", "(x + 2)(x - 3) = 0"],
    ["(x - 1)(x + 4) = 0", "x^2 + 3x - 4 = 0"],
    ["x^2 - 9 = 0", "(x - 3)(x + 3) = 0"],
    ["x(x - 4) = 0", "x^2 - 4x = 0"],
    ["(x - 2)(x + 5) = 0", "x^2 + 3x + 10 = 0"],
    # fractional
    ["x/2 + 1 = 3", "x/2 = 2", "x = 4"],
    ["(x + 1)/3 = 2", "x + 1 = 6", "x = 6"],
    ["x/3 - x/4 = 1", "4x - 3x = 12", "x = 12"],
    ["3/x = 1/2", "x = 6"],
    ["x/(x - 1) = 2", "x = 2x - 2", "x = 2"],
    ["2/(x + 1) = 1", "2 = x + 1", "x = 2"],
    ["(2x - 1)/5 = 3", "2x - 1 = 3"],
    # the answer as a list of roots
    ["x^2 - 5x + 6 = 0", "(x - 2)(x - 3) = 0", "x = 2 ∨ x = 3"],
    ["x^2 + x - 6 = 0", "(x + 3)(x - 2) = 0", "x = -3 ∨ x = 2"],
    ["x^2 = 9", "x = 3 ∨ x = -3"],
    ["x^2 - 5x + 6 = 0", "x = 2 ∨ x = 4"],
]

LONG_WORKINGS = [
    # linear, every line right
    [
        "5(2x - 3) - 2(3x + 1) = 3(x - 4) + 2(x + 6) - 8",
        "5·2x - 5·3 - 2(3x + 1) = 3(x - 4) + 2(x + 6) - 8",
        "10x - 15 - 2(3x + 1) = 3(x - 4) + 2(x + 6) - 8",
        "10x - 15 - 2·3x - 2·1 = 3(x - 4) + 2(x + 6) - 8",
        "10x - 15 - 6x - 2 = 3(x - 4) + 2(x + 6) - 8",
        "10x - 6x - 15 - 2 = 3(x - 4) + 2(x + 6) - 8",
        "4x - 17 = 3(x - 4) + 2(x + 6) - 8",
        "4x - 17 = 3x - 12 + 2(x + 6) - 8",
        "4x - 17 = 3x - 12 + 2x + 12 - 8",
        "4x - 17 = 3x + 2x - 12 + 12 - 8",
        "4x - 17 = 5x - 12 + 12 - 8",
        "4x - 17 = 5x - 8",
        "4x - 5x - 17 = -8",
        "4x - 5x = -8 + 17",
        "(4 - 5)x = -8 + 17",
        "-x = -8 + 17",
        "-x = 9",
        "x = -9",
        "-9 = x",
        "x + 9 = 0",
    ],
    # linear, a sign lost opening the bracket on the right, then carried on
    [
        "4(x + 2) - 3(2x - 1) = 5 - (x - 4)",
        "4·x + 4·2 - 3(2x - 1) = 5 - (x - 4)",
        "4x + 8 - 3(2x - 1) = 5 - (x - 4)",
        "4x + 8 - 3·2x + 3·1 = 5 - (x - 4)",
        "4x + 8 - 6x + 3 = 5 - (x - 4)",
        "4x - 6x + 8 + 3 = 5 - (x - 4)",
        "-2x + 8 + 3 = 5 - (x - 4)",
        "-2x + 11 = 5 - (x - 4)",
        "11 - 2x = 5 - (x - 4)",
        "11 - 2x = 5 - x - 4",
        "11 - 2x = 5 - 4 - x",
        "11 - 2x = 1 - x",
        "11 - 2x + x = 1",
        "11 - x = 1",
        "-x = 1 - 11",
        "-x = -10",
        "x = 10",
        "10 = x",
        "x - 10 = 0",
        "2x - 20 = 0",
    ],
    # quadratic, every line right
    [
        "3x^2 + 5x - 7 = x^2 + 2x + 13",
        "3x^2 - x^2 + 5x - 7 = 2x + 13",
        "2x^2 + 5x - 7 = 2x + 13",
        "2x^2 + 5x - 2x - 7 = 13",
        "2x^2 + 3x - 7 = 13",
        "2x^2 + 3x - 7 - 13 = 0",
        "2x^2 + 3x - 20 = 0",
        "2x^2 + 8x - 5x - 20 = 0",
        "2x(x + 4) - 5x - 20 = 0",
        "2x(x + 4) - 5(x + 4) = 0",
        "(2x - 5)(x + 4) = 0",
        "(x + 4)(2x - 5) = 0",
        "2(x + 4)(x - 5/2) = 0",
        "(x + 4)(x - 5/2) = 0",
        "x^2 - 5x/2 + 4x - 10 = 0",
        "x^2 + 3x/2 - 10 = 0",
        "x^2 + 3x/2 = 10",
        "x^2 + 3x/2 + 9/16 = 10 + 9/16",
        "(x + 3/4)^2 = 169/16",
        "(x + 3/4)^2 - 169/16 = 0",
    ],
    # quadratic, completing the square after an arithmetic slip
    [
        "2x^2 + 10x + 3 = x^2 + 4x - 5",
        "2x^2 - x^2 + 10x + 3 = 4x - 5",
        "x^2 + 10x + 3 = 4x - 5",
        "x^2 + 10x - 4x + 3 = -5",
        "x^2 + 6x + 3 = -5",
        "x^2 + 6x = -5 - 3",
        "x^2 + 6x = -2",
        "x^2 + 6x + 9 = -2 + 9",
        "x^2 + 6x + 9 = 7",
        "(x + 3)^2 = 7",
        "(x + 3)^2 - 7 = 0",
        "x^2 + 6x + 9 - 7 = 0",
        "x^2 + 6x + 2 = 0",
        "3x^2 + 18x + 6 = 0",
        "x^2 + 6x + 2 = 0",
        "x^2 + 2 = -6x",
        "x^2 + 6x = -2",
        "x(x + 6) = -2",
        "x(x + 6) + 2 = 0",
        "-x^2 - 6x - 2 = 0",
    ],
    # factorised, every line right
    [
        "(2x + 1)(x - 3) = (x - 3)(x + 4)",
        "(2x + 1)(x - 3) - (x - 3)(x + 4) = 0",
        "(x - 3)(2x + 1) - (x - 3)(x + 4) = 0",
        "(x - 3)((2x + 1) - (x + 4)) = 0",
        "(x - 3)(2x + 1 - x - 4) = 0",
        "(x - 3)(x - 3) = 0",
        "(x - 3)^2 = 0",
        "x^2 - 6x + 9 = 0",
        "x^2 - 6x = -9",
        "x(x - 6) = -9",
        "x(x - 6) + 9 = 0",
        "x^2 - 6x + 9 = 0",
        "x^2 - 3x - 3x + 9 = 0",
        "x(x - 3) - 3x + 9 = 0",
        "x(x - 3) - 3(x - 3) = 0",
        "(x - 3)(x - 3) = 0",
        "(x - 3)^2 = 0",
        "x - 3 = 0",
        "x = 3",
        "3 = x",
    ],
    # factorised, a wrong factor, then carried on
    [
        "x^2 - x - 12 = 0",
        "x^2 - 4x + 3x - 12 = 0",
        "x(x - 4) + 3x - 12 = 0",
        "x(x - 4) + 3(x - 4) = 0",
        "(x - 4)(x + 3) = 0",
        "(x + 3)(x - 4) = 0",
        "(x + 3)(x + 4) = 0",
        "x^2 + 4x + 3x + 12 = 0",
        "x^2 + 7x + 12 = 0",
        "x^2 + 7x = -12",
        "x(x + 7) = -12",
        "x(x + 7) + 12 = 0",
        "2x^2 + 14x + 24 = 0",
        "2(x^2 + 7x + 12) = 0",
        "2(x + 3)(x + 4) = 0",
        "(x + 3)(x + 4) = 0",
        "(x + 4)(x + 3) = 0",
        "x^2 + 7x + 12 = 0",
        "x^2 = -7x - 12",
        "-x^2 = 7x + 12",
    ],
    # fractional, every line right
    [
        "(x + 1)/2 + (x - 2)/3 = x/6 + 2",
        "6(x + 1)/2 + 6(x - 2)/3 = 6x/6 + 6·2",
        "3(x + 1) + 2(x - 2) = x + 12",
        "3x + 3 + 2(x - 2) = x + 12",
        "3x + 3 + 2x - 4 = x + 12",
        "3x + 2x + 3 - 4 = x + 12",
        "5x + 3 - 4 = x + 12",
        "5x - 1 = x + 12",
        "5x - x - 1 = 12",
        "4x - 1 = 12",
        "4x = 12 + 1",
        "4x = 13",
        "x = 13/4",
        "13/4 = x",
        "x - 13/4 = 0",
        "4x - 13 = 0",
        "4x = 13",
        "x/13 = 1/4",
        "13/x = 4",
        "x = 13/4",
    ],
    # fractional with x in the denominators, a slip when clearing them
    [
        "x/(x - 2) + 3/(x + 2) = 1",
        "x(x + 2)/((x - 2)(x + 2)) + 3(x - 2)/((x - 2)(x + 2)) = 1",
        "(x(x + 2) + 3(x - 2))/((x - 2)(x + 2)) = 1",
        "x(x + 2) + 3(x - 2) = (x - 2)(x + 2)",
        "x^2 + 2x + 3(x - 2) = (x - 2)(x + 2)",
        "x^2 + 2x + 3x - 6 = (x - 2)(x + 2)",
        "x^2 + 5x - 6 = (x - 2)(x + 2)",
        "x^2 + 5x - 6 = x^2 + 4",
        "x^2 - x^2 + 5x - 6 = 4",
        "5x - 6 = 4",
        "5x = 4 + 6",
        "5x = 10",
        "x = 10/5",
        "x = 2",
        "2 = x",
        "x - 2 = 0",
        "2x - 4 = 0",
        "2x = 4",
        "x/2 = 1",
        "x = 2",
    ],
]

X = sympy.Symbol("x")
TRANSFORMATIONS = standard_transformations + (implicit_multiplication_application, convert_xor)


def sympy_text(text):
    """The line in SymPy's notation (one side of an equation)."""
    return text.replace("·", "*").replace("−", "-")


def solution_set(line):
    """The real solutions in x of one equation line, or of equations joined by "∨"."""
    if " ∨ " in line:
        return sympy.Union(*(solution_set(case) for case in line.split(" ∨ ")))
    left, right = line.split("=")
    equation = sympy.Eq(
        parse_expr(sympy_text(left), local_dict={"x": X}, transformations=TRANSFORMATIONS),
        parse_expr(sympy_text(right), local_dict={"x": X}, transformations=TRANSFORMATIONS),
    )
    return sympy.solveset(equation, X, domain=sympy.S.Reals)


def cas_verdicts(working):
    """For every line after the first: does its solution set equal the previous line's?"""
    sets = [solution_set(line) for line in working]
    return [sets[i] == sets[i - 1] for i in range(1, len(sets))]


class KelvraServer:
    """`kelvra --serve` over its own temporary data and cache folders."""

    def __init__(self, binary):
        self.folders = tempfile.TemporaryDirectory(prefix="kelvra-peer-")
        environment = dict(os.environ)
        environment["XDG_DATA_HOME"] = os.path.join(self.folders.name, "data")
        environment["XDG_CACHE_HOME"] = os.path.join(self.folders.name, "cache")
        # A token of our own choosing would do too; we read the one it prints.
        environment.pop("KELVRA_SERVE_TOKEN", None)
        self.process = subprocess.Popen(
            [binary, "--serve"], env=environment, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True
        )
        # The first line of standard output is "http://127.0.0.1:<port>/?token=<token>".
        readable, _, _ = select.select([self.process.stdout], [], [], START_TIMEOUT_SECONDS)
        address = self.process.stdout.readline().strip() if readable else ""
        if not address:
            self.close()
            sys.exit(f"marker_vs_cas: {binary} --serve printed no address")
        parts = urllib.parse.urlsplit(address)
        self.port = parts.port
        self.token = urllib.parse.parse_qs(parts.query)["token"][0]
        self.connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
        self.wait_until_ready()

    def call(self, name, args):
        """One command as the page's bridge sends it; answers (ok, value)."""
        ok, value, _ = self.timed_call(name, args)
        return ok, value

    def timed_call(self, name, args):
        """The same call; answers (ok, value, milliseconds from the start of
        the request until the last byte of the answer was received, before
        the answer is parsed)."""
        began = time.perf_counter()
        body = json.dumps({"args": args})
        # The server answers only requests that carry its token and name it
        # by its loopback address.
        headers = {
            "Host": f"127.0.0.1:{self.port}",
            "X-Kelvra-Token": self.token,
            "Content-Type": "application/json",
        }
        self.connection.request("POST", f"/ipc/{name}", body, headers)
        response = self.connection.getresponse()
        text = response.read()
        elapsed = (time.perf_counter() - began) * 1000
        return response.status == 200, json.loads(text) if text else None, elapsed

    def wait_until_ready(self):
        deadline = time.monotonic() + START_TIMEOUT_SECONDS
        while True:
            ok, status = self.call("startup_status", {})
            if ok and status["status"] == "ready":
                return
            if ok and status["status"] == "blocked":
                self.close()
                sys.exit(f"marker_vs_cas: the notebook store did not open: {status['error']}")
            if time.monotonic() > deadline:
                self.close()
                sys.exit(f"marker_vs_cas: kelvra was not ready after {START_TIMEOUT_SECONDS} s: {status}")
            time.sleep(0.1)

    def mark(self, working, padding=0):
        lines = [{"text": line + " " * padding} for line in working]
        ok, answer = self.call("mark_lines", {"lines": lines, "notation": "en"})
        if not ok:
            sys.exit(f"marker_vs_cas: mark_lines refused {working}: {answer}")
        return [verdict["verdict"] for verdict in answer["lines"]]

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.folders.cleanup()


def timed(judge, working):
    start = time.perf_counter()
    judge(working)
    return time.perf_counter() - start


def median_seconds(judge, working, repeats):
    return statistics.median(timed(judge, working) for _ in range(repeats))


def round_medians(judge, workings, repeats, before_round=None):
    """Each working's median time over `repeats` rounds of all the workings
    in order, `before_round` called once at the start of each round."""
    times = [[] for _ in workings]
    for _ in range(repeats):
        if before_round:
            before_round()
        for index, working in enumerate(workings):
            times[index].append(timed(judge, working))
    return [statistics.median(each) for each in times]


class NewEachTime:
    """Kelvra's marking of a working as if it had never judged it: every call
    pads the lines with one more trailing space than the last."""

    def __init__(self, server):
        self.server = server
        self.padding = 0

    def __call__(self, working):
        self.padding += 1
        return self.server.mark(working, self.padding)


def disagreements(working, cas, kelvra):
    """Warnings where the two sides judge a line differently."""
    warnings = []
    if kelvra[0] != "given":
        warnings.append(f"line 1 {working[0]!r}: Kelvra says {kelvra[0]!r}, not 'given'")
    for index, (right, verdict) in enumerate(zip(cas, kelvra[1:]), start=1):
        expected = "ok" if right else "wrong"
        if verdict != expected:
            warnings.append(f"line {index + 1} {working[index]!r}: CAS {expected!r}, Kelvra {verdict!r}")
    return warnings


def report(name, workings, cas_seconds, kelvra_seconds, bound=None):
    lines = sum(len(working) for working in workings)
    cas_ms = 1000 * sum(cas_seconds) / lines
    kelvra_ms = 1000 * sum(kelvra_seconds) / lines
    print(
        f"{name:<8} {len(workings):>3} workings {lines:>4} lines   "
        f"CAS {cas_ms:8.3f} ms/line   Kelvra {kelvra_ms:8.3f} ms/line   Kelvra / CAS {kelvra_ms / cas_ms:6.2f}"
        + (f" (bound {bound})" if bound is not None else "")
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default=DEFAULT_BINARY, help="the kelvra program (default: %(default)s)")
    parser.add_argument("--repeats", type=int, default=DEFAULT_REPEATS, help="timed runs per working")
    arguments = parser.parse_args()

    workings = SHORT_WORKINGS + LONG_WORKINGS
    server = KelvraServer(arguments.binary)
    try:
        # The warm-up run of both sides, whose verdicts are compared.
        wrong_lines = 0
        warnings = []
        for working in workings:
            cas = cas_verdicts(working)
            wrong_lines += cas.count(False)
            verdicts = server.mark(working)
            warnings += disagreements(working, cas, verdicts)
            if server.mark(working, 1) != verdicts:
                warnings.append(f"{working!r}: trailing spaces change Kelvra's verdicts")
        judged = sum(len(working) - 1 for working in workings)
        print(f"sympy {sympy.__version__}; {len(workings)} workings, {judged} lines judged, {wrong_lines} of them wrong")
        for warning in warnings:
            print(f"warning: {warning}")

        cas_seconds = round_medians(cas_verdicts, workings, arguments.repeats, clear_cache)
        # Kelvra keeps what it has read and prepared for the life of the
        # program, as SymPy keeps its cache: the same workings with SymPy's
        # cache kept show that side at its best.
        cas_warm_seconds = [median_seconds(cas_verdicts, w, arguments.repeats) for w in workings]
        new_each_time = NewEachTime(server)
        kelvra_seconds = round_medians(new_each_time, workings, arguments.repeats)
        kelvra_again_seconds = [median_seconds(server.mark, w, arguments.repeats) for w in workings]
    finally:
        server.close()

    short = len(SHORT_WORKINGS)
    print(
        f"median of {arguments.repeats} runs per working; Kelvra on each working as new to it;"
        " CAS with its cache cleared once a round of the workings"
    )
    report("short", SHORT_WORKINGS, cas_seconds[:short], kelvra_seconds[:short], SHORT_RATIO_BOUND)
    report("20-line", LONG_WORKINGS, cas_seconds[short:], kelvra_seconds[short:])
    report("overall", workings, cas_seconds, kelvra_seconds)
    print("CAS with its cache kept")
    report("short", SHORT_WORKINGS, cas_warm_seconds[:short], kelvra_seconds[:short])
    report("20-line", LONG_WORKINGS, cas_warm_seconds[short:], kelvra_seconds[short:])
    report("overall", workings, cas_warm_seconds, kelvra_seconds)
    print("CAS with its cache kept; Kelvra on the same working again, answered from its kept markings")
    report("short", SHORT_WORKINGS, cas_warm_seconds[:short], kelvra_again_seconds[:short])
    report("20-line", LONG_WORKINGS, cas_warm_seconds[short:], kelvra_again_seconds[short:])
    report("overall", workings, cas_warm_seconds, kelvra_again_seconds)


if __name__ == "__main__":
    main()
