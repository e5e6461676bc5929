#!/usr/bin/python3
"""Kelvra's counting engine against Python's own combinatorics.

Each case runs one benchmark of bench/counting_bench.cpp and reads its median
(and its counters); the Python side does the same job on the same inputs,
timed as the median of --repeats runs:
- outcomes by rank: `more_itertools.nth_combination` at ranks 10^77 to
  10^77 + 31 of the unordered 64-of-1,000,000 draw (Kelvra's page of 32
  rows). Python walks the values one by one, so only --peer-rows ranks are
  timed on its side; both are compared per row;
- the count of that draw: `math.comb` and `sympy.binomial`, exact past 2^256,
  where Kelvra answers "limitExceeded";
- a constrained ordered 2-of-300 draw: `itertools.permutations(range(300),
  2)` filtered by the same condition in Python, over all 89,700 pairs, where
  Kelvra scans until its one-million-operation allowance ends; compared per
  candidate;
- permutations by rank: SymPy's `Permutation.unrank_lex` on the last 32
  ranks of the permutations of 20, per row.

Prints milliseconds on each side (per row or per candidate where the two do
different amounts of work) and the ratio Kelvra / Python.

Usage: bench/peers/counting_vs_python.py [BENCH_BINARY] [--repeats N] [--peer-rows N]
Needs Debian's python3-more-itertools and python3-sympy, hence Debian's
/usr/bin/python3.
"""

import argparse
import itertools
import math
import os

import more_itertools
import sympy
from sympy.combinatorics import Permutation

from bench_results import kelvra_medians, median_milliseconds

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_BINARY = os.path.join(REPOSITORY, "build", "release", "bench_counting_bench")
DEFAULT_REPEATS = 5
DEFAULT_PEER_ROWS = 4

# The largest power of ten within the 256 bits of a Kelvra offset.
RANK = 10 ** 77
PERMUTATION_RANKS = range(math.factorial(20) - 32, math.factorial(20))
# The first values the constrained draw keeps: 2, 5, ..., 20.
KEPT_FIRST = tuple(range(2, 21, 3))


def nth_combinations(rows):
    return [more_itertools.nth_combination(range(1_000_000), 64, RANK + row) for row in range(rows)]


def filtered_pairs():
    return sum(1 for pair in itertools.permutations(range(300), 2) if any(pair[0] == first for first in KEPT_FIRST))


def last_permutations():
    return [Permutation.unrank_lex(20, rank).array_form for rank in PERMUTATION_RANKS]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default=DEFAULT_BINARY)
    parser.add_argument("--repeats", type=int, default=DEFAULT_REPEATS)
    parser.add_argument("--peer-rows", type=int, default=DEFAULT_PEER_ROWS)
    arguments = parser.parse_args()
    ours = kelvra_medians(arguments.binary, [
        "BM_outcomes_32_rows_at_rank_1e77_of_64_of_a_million",
        "BM_count_64_of_a_million",
        "BM_count_constrained_ordered_2_of_300",
        "BM_outcomes_32_last_permutations_of_20",
    ])
    repeats = arguments.repeats
    peer_rows = arguments.peer_rows

    # (label, Kelvra ms, Python ms, what differs)
    rows = []
    page = ours["BM_outcomes_32_rows_at_rank_1e77_of_64_of_a_million"]
    rows.append(("64 of 1e6 at rank 10^77, per row (nth_combination)", page["milliseconds"] / 32,
                 median_milliseconds(lambda: nth_combinations(peer_rows), repeats) / peer_rows,
                 f"Kelvra: {page['operations_per_row']:.0f} counted operations a row"))
    count = ours["BM_count_64_of_a_million"]["milliseconds"]
    rows.append(("count of 64 of 1e6 (math.comb)", count,
                 median_milliseconds(lambda: math.comb(1_000_000, 64), repeats),
                 "Python exact past 2^256, Kelvra \"limitExceeded\""))
    rows.append(("count of 64 of 1e6 (sympy.binomial)", count,
                 median_milliseconds(lambda: sympy.binomial(1_000_000, 64), repeats),
                 "SymPy exact past 2^256, Kelvra \"limitExceeded\""))
    scan = ours["BM_count_constrained_ordered_2_of_300"]
    candidates = scan["candidates"]
    rows.append(("constrained ordered 2 of 300, per candidate", scan["milliseconds"] / candidates,
                 median_milliseconds(filtered_pairs, repeats) / 89_700,
                 f"Kelvra scans {candidates:.0f} of 89,700 within its allowance, Python all"))
    permutations = ours["BM_outcomes_32_last_permutations_of_20"]["milliseconds"]
    rows.append(("last permutations of 20, per row (unrank_lex)", permutations / 32,
                 median_milliseconds(last_permutations, repeats) / 32, ""))

    print(f"{'case':<56}{'Kelvra ms':>12}{'Python ms':>12}{'ratio':>9}")
    for label, kelvra, python, differs in rows:
        mark = f"  ({differs})" if differs else ""
        print(f"{label:<56}{kelvra:>12.5f}{python:>12.5f}{kelvra / python:>9.4f}{mark}")


if __name__ == "__main__":
    main()
