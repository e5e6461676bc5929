#!/usr/bin/python3
"""Kelvra's integers and sequences engines against a computer algebra system.

Each case runs one benchmark of bench/integers_bench.cpp or
bench/sequences_bench.cpp / bench/sequence_proofs_bench.cpp and reads its
median; the CAS side (SymPy) does the same job on the same inputs, timed as
the median of --repeats runs with SymPy's cache cleared before each:
- factorisation and primality: `factorint` and `isprime`. On the product of
  the two primes beside 2^40 Kelvra's trial division stops after 100,000
  candidates and answers "partial" where SymPy splits it by other means, and
  SymPy's primality is a probable-prime test where Kelvra's is a proof by
  trials: both are reported, each row says what differs;
- Euclid: the rows Kelvra answers (each row's numbers and LaTeX as text,
  then the gcd and Bezout's coefficients) written in SymPy's integers, and
  beside it `gcdex`, which writes no rows, on the largest consecutive
  Fibonacci numbers within 256 bits and on 64 random 256-bit pairs
  (Python's generator, seed 256: the pairs differ from the benchmark's but
  are of the same size);
- divisors: `divisors` of 30^12 (all 2,197; Kelvra answers a window of 256);
- the window: `rsolve` of a_n = a_{n-1} - a_{n-2} (a_0 = 1, a_1 = 2), then
  the terms walked in Rationals, the 256 rows from index 3,800 with their
  differences and prefix sums;
- the proofs: `summation` of the rule, then `simplify(P - F)`.

Prints milliseconds on each side and the ratio Kelvra / CAS.

Usage: bench/peers/integers_sequences_vs_sympy.py [RELEASE_DIR] [--repeats N]
Needs Debian's python3-sympy, hence Debian's /usr/bin/python3.
"""

import argparse
import os
import random
import statistics
import time

import sympy
from sympy.core.cache import clear_cache

from bench_results import kelvra_medians

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_RELEASE = os.path.join(REPOSITORY, "build", "release")
DEFAULT_REPEATS = 5

PRIME_ABOVE_2_40 = 1099511627791
PRIME_BELOW_2_40 = 1099511627689
LARGEST_PRIME_BELOW_4E10 = 39999999979


def fibonacci_pair():
    """The largest consecutive Fibonacci numbers within 256 bits."""
    previous, current = 1, 1
    while previous + current < 2 ** 256:
        previous, current = current, previous + current
    return current, previous


def random_pairs():
    generator = random.Random(256)
    return [(generator.getrandbits(256), generator.getrandbits(256)) for _ in range(64)]


PAIRS = random_pairs()


def euclid_rows(a, b):
    """Euclid's rows as Kelvra answers them, in SymPy's integers: each row's
    dividend, divisor, quotient and remainder, the two coefficients so far
    (times the inputs' signs) and the row's LaTeX, then the gcd and Bezout's
    coefficients."""
    a, b = sympy.Integer(a), sympy.Integer(b)
    sign_a, sign_b = sympy.sign(a), sympy.sign(b)
    swapped = abs(a) < abs(b)
    r0, r1 = (abs(b), abs(a)) if swapped else (abs(a), abs(b))
    s_prev, s_cur, t_prev, t_cur = sympy.Integer(1), sympy.Integer(0), sympy.Integer(0), sympy.Integer(1)
    rows = []
    while r1 != 0:
        q, r = divmod(r0, r1)
        s_new, t_new = s_prev - q * s_cur, t_prev - q * t_cur
        u, v = (t_new, s_new) if swapped else (s_new, t_new)
        rows.append({"a": str(r0), "b": str(r1), "q": str(q), "r": str(r), "u": str(u * sign_a),
                     "v": str(v * sign_b), "latex": f"{r0}={q}\\cdot {r1}+{r}"})
        r0, r1 = r1, r
        s_prev, s_cur, t_prev, t_cur = s_cur, s_new, t_cur, t_new
    x, y = (t_prev, s_prev) if swapped else (s_prev, t_prev)
    return {"gcd": str(r0), "u": str(x * sign_a), "v": str(y * sign_b), "rows": rows}


def euclid_random(job):
    for a, b in PAIRS:
        job(a, b)


def sympy_window():
    """The closed form, then the terms walked in Rationals from a_0: the window
    of 256 rows from 3,800 with differences and prefix sums, as Kelvra answers."""
    n = sympy.Symbol("n", integer=True)
    a = sympy.Function("a")
    sympy.rsolve(a(n) - a(n - 1) + a(n - 2), a(n), {a(0): 1, a(1): 2})
    terms = [sympy.Rational(1), sympy.Rational(2)]
    while len(terms) < 4056:
        terms.append(terms[-1] - terms[-2])
    prefix = sympy.Rational(0)
    rows = []
    for index, term in enumerate(terms):
        prefix += term
        if index >= 3800:
            rows.append((term, term - terms[index - 1], prefix))
    return rows


def proved(rule, formula):
    k, m = sympy.symbols("k m", integer=True, positive=True)
    total = sympy.summation(rule(k), (k, 1, m))
    return sympy.simplify(total - formula(m)) == 0


# (label, benchmark binary, benchmark name, the CAS's job, what differs; "" for the same work)
CASES = [
    ("factorise p*q, primes beside 2^40", "bench_integers_bench", "BM_factorise_semiprime_near_2_80",
     lambda: sympy.factorint(PRIME_ABOVE_2_40 * PRIME_BELOW_2_40), "SymPy splits it, Kelvra stops at 100,000 trials"),
    ("primality of p*q", "bench_integers_bench", "BM_primality_semiprime_near_2_80",
     lambda: sympy.isprime(PRIME_ABOVE_2_40 * PRIME_BELOW_2_40), "a probable-prime test against trial division"),
    ("primality, largest prime below 4e10", "bench_integers_bench", "BM_primality_largest_prime_below_4e10",
     lambda: sympy.isprime(LARGEST_PRIME_BELOW_4E10), "a probable-prime test against a trial-division proof"),
    ("Euclid with its rows, Fibonacci pair near 2^255", "bench_integers_bench", "BM_euclid_fibonacci_256_bits",
     lambda: euclid_rows(*fibonacci_pair()), ""),
    ("Euclid with its rows, one random 256-bit pair", "bench_integers_bench", "BM_euclid_random_256_bits",
     euclid_rows, ""),
    ("Euclid, Fibonacci pair near 2^255", "bench_integers_bench", "BM_euclid_fibonacci_256_bits",
     lambda: sympy.gcdex(*map(sympy.Integer, fibonacci_pair())), "SymPy's gcdex writes no rows, Kelvra its 368"),
    ("Euclid, one random 256-bit pair", "bench_integers_bench", "BM_euclid_random_256_bits",
     lambda a, b: sympy.gcdex(sympy.Integer(a), sympy.Integer(b)), "SymPy's gcdex writes no rows"),
    ("divisors of 30^12 (Kelvra: 256 rows)", "bench_integers_bench", "BM_divisors_of_30_pow_12_window_256",
     lambda: sympy.divisors(30 ** 12), "all 2,197 against a window of 256"),
]

SEQUENCE_CASES = [
    ("window, 256 rows from 3,800 of a_n = a_{n-1} - a_{n-2}", "bench_sequences_bench", "BM_sequence_terms_256_rows_from_3800",
     sympy_window, ""),
    ("prove sum of 2k - 1 = m^2", "bench_sequence_proofs_bench", "BM_odd_numbers_sum_to_a_square",
     lambda: proved(lambda k: 2 * k - 1, lambda m: m ** 2), ""),
    ("prove sum of k^5 = m^2(m+1)^2(2m^2+2m-1)/12", "bench_sequence_proofs_bench", "BM_fifth_powers_sum",
     lambda: proved(lambda k: k ** 5, lambda m: m ** 2 * (m + 1) ** 2 * (2 * m ** 2 + 2 * m - 1) / 12), ""),
    ("prove the first m terms of 3*2^n add to 3(2^m - 1)", "bench_sequence_proofs_bench", "BM_geometric_sum",
     lambda: proved(lambda k: 3 * 2 ** (k - 1), lambda m: 3 * (2 ** m - 1)), ""),
]


def cas_milliseconds(job, repeats):
    times = []
    for _ in range(repeats):
        clear_cache()
        start = time.perf_counter()
        job()
        times.append((time.perf_counter() - start) * 1000.0)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("release", nargs="?", default=DEFAULT_RELEASE)
    parser.add_argument("--repeats", type=int, default=DEFAULT_REPEATS)
    arguments = parser.parse_args()
    cases = CASES + SEQUENCE_CASES
    ours = {}
    for binary in sorted({case[1] for case in cases}):
        names = [case[2] for case in cases if case[1] == binary]
        medians = kelvra_medians(os.path.join(arguments.release, binary), names)
        ours.update({name: entry["milliseconds"] for name, entry in medians.items()})
    print(f"{'case':<58}{'Kelvra ms':>11}{'SymPy ms':>11}{'ratio':>9}")
    for label, _, name, job, differs in cases:
        if name == "BM_euclid_random_256_bits":  # one pair of the pool: the pool over its size
            theirs = cas_milliseconds(lambda: euclid_random(job), arguments.repeats) / len(PAIRS)
        else:
            theirs = cas_milliseconds(job, arguments.repeats)
        mark = f"  ({differs})" if differs else ""
        print(f"{label:<58}{ours[name]:>11.4f}{theirs:>11.4f}{ours[name] / theirs:>9.4f}{mark}")


if __name__ == "__main__":
    main()
