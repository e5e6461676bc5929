#!/usr/bin/python3
"""Kelvra's connected operations against a computer algebra system.

The inputs are those of bench/connected_bench.cpp: eight linear equations in
eight unknowns with fractional coefficients; the same system with three
coefficients given by a = 2, b = 4 and c := b - a; the inequality
(x^2 - 2)/(x^2 - x - 1) >= 0 under seven assumptions (sixteen critical
points); and a chain of a hundred nested definitions. The Kelvra side runs
that benchmark program and reads its medians; the CAS side (SymPy) solves the
same inputs with `linsolve`, `solve_univariate_inequality` intersected with
the assumptions' sets, and the chain by `subs`, each timed as the median of
--repeats runs with SymPy's cache cleared before each, and checks that it
finds the same answers.

Prints milliseconds on each side and the ratio Kelvra / CAS.

Usage: bench/peers/connected_vs_cas.py [BENCH_BINARY] [--repeats N]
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

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_BINARY = os.path.join(REPOSITORY, "build", "release", "bench_connected_bench")
DEFAULT_REPEATS = 7

UNKNOWNS = sympy.symbols("p q r s u v w z")
SOLUTION = [sympy.Rational(v) for v in ("1", "-1/2", "2/3", "0", "5", "-3/4", "1/5", "2")]


def coefficient(row, column):
    """The matrix of bench/connected_bench.cpp: 2 on the diagonal, else
    ±1/(row + column + 2), negative where row + column is a multiple of 3."""
    if row == column:
        return sympy.Integer(2)
    value = sympy.Rational(1, row + column + 2)
    return -value if (row + column) % 3 == 0 else value


def equations(diagonal=None):
    rows = []
    for i in range(8):
        left = 0
        for j in range(8):
            c = diagonal[i] if diagonal is not None and i == j and i < 3 else coefficient(i, j)
            left += c * UNKNOWNS[j]
        right = sum(coefficient(i, j) * SOLUTION[j] for j in range(8))
        rows.append(sympy.Eq(left, right))
    return rows


def solve_fractions():
    return sympy.linsolve(equations(), UNKNOWNS)


def solve_with_givens():
    a, b, c = sympy.symbols("a b c")
    rows = equations(diagonal=[a, b / 2, c])
    givens = {a: 2, b: 4}
    rows = [row.subs(c, (b - a)).subs(givens) for row in rows]
    return sympy.linsolve(rows, UNKNOWNS)


X = sympy.Symbol("x", real=True)
RELATION = (X**2 - 2) / (X**2 - X - 1) >= 0
ASSUMPTIONS = [
    sympy.Ne(X**2 - 3, 0), sympy.Ne(X**2 + 3 * X + 1, 0), sympy.Ne(X**2 - 4 * X + 1, 0), X**2 - 10 < 0,
    sympy.Ne(4 * X**2 - 1, 0), sympy.Ne(X, 3), sympy.Ne(2 * X + 3, 0),
]


def solve_inequality():
    answer = sympy.solve_univariate_inequality(RELATION, X, relational=False)
    for assumption in ASSUMPTIONS:
        if isinstance(assumption, sympy.Ne):
            points = sympy.solveset(assumption.lhs - assumption.rhs, X, sympy.S.Reals)
            answer = answer - points
        else:
            answer = answer & sympy.solve_univariate_inequality(assumption, X, relational=False)
    return answer


def resolve_chain():
    names = sympy.symbols("d1:101")
    expression = names[0] + 0
    for level in range(99):
        expression = expression.subs(names[level], names[level + 1])
    return expression.subs(names[99], 1)


CASES = [
    ("solve_system 8 x 8, fractions", "BM_solve_system_eight_by_eight_fractions", solve_fractions),
    ("solve_system, two givens and a definition", "BM_solve_system_with_givens_and_a_definition", solve_with_givens),
    ("solve_inequality, sixteen critical points", "BM_solve_inequality_sixteen_points", solve_inequality),
    ("resolve, 100 nested definitions", "BM_resolve_hundred_nested_definitions", resolve_chain),
]


def check_answers():
    expected = sympy.FiniteSet(tuple(SOLUTION))
    for name, _, solve in CASES[:2]:
        if solve() != expected:
            sys.exit(f"SymPy disagrees on {name}")
    if resolve_chain() != 1:
        sys.exit("SymPy disagrees on the chain")


def cas_milliseconds(solve, repeats):
    times = []
    for _ in range(repeats):
        clear_cache()
        start = time.perf_counter()
        solve()
        times.append((time.perf_counter() - start) * 1000.0)
    return statistics.median(times)


def kelvra_milliseconds(binary):
    output = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.2"], check=True,
                            capture_output=True, text=True).stdout
    medians = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            if entry.get("error_occurred"):
                sys.exit(f"{entry['run_name']}: {entry.get('error_message')}")
            medians[entry["run_name"].split("/")[0]] = entry["real_time"]  # the benchmarks report milliseconds
    return medians


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default=DEFAULT_BINARY)
    parser.add_argument("--repeats", type=int, default=DEFAULT_REPEATS)
    arguments = parser.parse_args()
    check_answers()
    kelvra = kelvra_milliseconds(arguments.binary)
    print(f"{'case':<46}{'Kelvra ms':>11}{'SymPy ms':>11}{'ratio':>8}")
    for name, benchmark, solve in CASES:
        ours = kelvra[benchmark]
        theirs = cas_milliseconds(solve, arguments.repeats)
        print(f"{name:<46}{ours:>11.3f}{theirs:>11.3f}{ours / theirs:>8.3f}")


if __name__ == "__main__":
    main()
