#!/usr/bin/python3
"""Kelvra's truth table against a computer algebra system.

The argument is that of bench/logic_engine_bench.cpp: the chain
p1 -> p2, ..., p11 -> p12 and p1, which entail p12, decided over all 4,096
rows of its twelve atoms. The Kelvra side runs that benchmark program and
reads the median of its truth-table benchmark; the CAS side (SymPy) walks
`truth_table` over the same rows and checks that the premises never hold
without the goal, timed as the median of --repeats runs with SymPy's cache
cleared before each.

Prints milliseconds on each side and the ratio Kelvra / CAS.

Usage: bench/peers/logic_vs_cas.py [BENCH_BINARY] [--repeats N]
Needs Debian's python3-sympy, hence Debian's /usr/bin/python3.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

import sympy
from sympy.core.cache import clear_cache
from sympy.logic.boolalg import truth_table

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_BINARY = os.path.join(REPOSITORY, "build", "release", "bench_logic_engine_bench")
DEFAULT_REPEATS = 5
BENCHMARK = "BM_truth_table_twelve_atom_chain"

ATOMS = sympy.symbols("p1:13")
PREMISES = [sympy.Implies(ATOMS[i], ATOMS[i + 1]) for i in range(11)] + [ATOMS[0]]
GOAL = ATOMS[11]


def established():
    """True when no row makes every premise true and the goal false."""
    argument = sympy.Implies(sympy.And(*PREMISES), GOAL)
    return all(value for _, value in truth_table(argument, ATOMS))


def cas_milliseconds(repeats):
    times = []
    for _ in range(repeats):
        clear_cache()
        start = time.perf_counter()
        if not established():
            sys.exit("SymPy disagrees: the chain does not entail p12")
        times.append((time.perf_counter() - start) * 1000.0)
    return statistics.median(times)


def kelvra_milliseconds(binary):
    output = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.2",
                             f"--benchmark_filter={BENCHMARK}"],
                            check=True, capture_output=True, text=True).stdout
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            if entry.get("error_occurred"):
                sys.exit(f"{entry['run_name']}: {entry.get('error_message')}")
            if entry.get("time_unit") != "us":
                sys.exit(f"{entry['run_name']}: expected microseconds, got {entry.get('time_unit')}")
            return entry["real_time"] / 1000.0
    sys.exit(f"{binary} reported no median for {BENCHMARK}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default=DEFAULT_BINARY)
    parser.add_argument("--repeats", type=int, default=DEFAULT_REPEATS)
    arguments = parser.parse_args()
    ours = kelvra_milliseconds(arguments.binary)
    theirs = cas_milliseconds(arguments.repeats)
    print(f"{'case':<46}{'Kelvra ms':>11}{'SymPy ms':>11}{'ratio':>8}")
    print(f"{'truth table, 12-atom chain':<46}{ours:>11.3f}{theirs:>11.3f}{ours / theirs:>8.4f}")


if __name__ == "__main__":
    main()
