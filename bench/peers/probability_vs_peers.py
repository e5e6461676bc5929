#!/usr/bin/python3
"""Kelvra's probability engine against SymPy's stats and NumPy's generators.

Each case runs benchmarks of bench/probability_bench.cpp and reads their
medians; the peer does the same job on the same inputs, timed as the median
of --repeats runs:
- the sum of 4 and of 5 fair dice: SymPy `sympy.stats` builds the sum of
  `Die`s and answers its `density`, `E` and `variance`, exactly, as Kelvra's
  distribution answers its rows, E, E[X^2] and Var (goal: Kelvra at most a
  tenth of SymPy's time);
- 100,000 trials of a fair die counting the odd faces and summing the faces:
  NumPy's `Generator(Philox(key=seed))` drawing all faces from one stream
  with `integers` (no trial can be drawn alone: the ratio is reported only),
  and one `Generator(Philox(key=seed, counter=index))` per trial, which, like
  Kelvra's stream of (seed, index), makes each trial a function of its index
  (goal: Kelvra under a third of its time). Kelvra's run also writes its
  record: statistics, checkpoints and a preview;
- the probability operation's own part on 256 atoms and a 128 KiB
  specification (bench/probability_workspace_bench.cpp: input values,
  captured context, fingerprint, the answer's measure) against Python's
  `json.dumps(sort_keys=True)` and `hashlib.sha256` of the same view and
  answer, which the benchmark writes out (goal: Kelvra below the peer).

Prints milliseconds on each side and the ratio Kelvra / peer.

Usage: bench/peers/probability_vs_peers.py [BENCH_BINARY] [--workspace-binary BINARY] [--repeats N]
Needs Debian's python3-sympy and python3-numpy, hence Debian's
/usr/bin/python3.
"""

import argparse
import hashlib
import json
import os
import tempfile

import numpy
from sympy.stats import Die, E, density, variance

from bench_results import kelvra_medians, median_milliseconds, print_comparison

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_BINARY = os.path.join(REPOSITORY, "build", "release", "bench_probability_bench")
DEFAULT_WORKSPACE_BINARY = os.path.join(REPOSITORY, "build", "release", "bench_probability_workspace_bench")
DEFAULT_REPEATS = 5
OWN_PART = "BM_probability_operation_own_part_256_atoms_128KiB__goal_1ms"

# The seed of Kelvra's benchmark runs, as the 128-bit key of Philox.
SEED = int("000102030405060708090a0b0c0d0e0f", 16)
TRIALS = 100_000


def dice_sum_answers(dice):
    total = sum(Die(f"D{i}", 6) for i in range(dice))
    return density(total).dict, E(total), variance(total)


def bulk_trials():
    faces = numpy.random.Generator(numpy.random.Philox(key=SEED)).integers(1, 7, size=TRIALS)
    return int(numpy.count_nonzero(faces % 2)), int(faces.sum())


def per_trial_generators():
    odd = 0
    total = 0
    for index in range(TRIALS):
        face = int(numpy.random.Generator(numpy.random.Philox(key=SEED, counter=index)).integers(1, 7))
        odd += face % 2
        total += face
    return odd, total


def compact_sorted(value):
    return json.dumps(value, sort_keys=True, separators=(",", ":"), ensure_ascii=False)


def fingerprint_and_measure(objects):
    """The view's SHA-256 and the answer's compact size, as Python writes them."""
    digest = hashlib.sha256(compact_sorted(objects["view"]).encode()).hexdigest()
    return digest, len(compact_sorted(objects["answer"]).encode())


def own_part_medians(binary):
    """Kelvra's median of the operation's own part, and the objects it wrote."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "objects.json")
        os.environ["KELVRA_PROBABILITY_VIEW_OBJECTS"] = path
        ours = kelvra_medians(binary, [OWN_PART])[OWN_PART]
        with open(path, encoding="utf-8") as written:
            return ours, json.load(written)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default=DEFAULT_BINARY)
    parser.add_argument("--workspace-binary", default=DEFAULT_WORKSPACE_BINARY)
    parser.add_argument("--repeats", type=int, default=DEFAULT_REPEATS)
    arguments = parser.parse_args()
    ours = kelvra_medians(arguments.binary, [
        "BM_distribution_of_sum_of_4_dice",
        "BM_distribution_of_sum_of_5_dice",
        "BM_trials_100000_of_a_fair_die",
    ])
    repeats = arguments.repeats
    run = ours["BM_trials_100000_of_a_fair_die"]
    trials = run["milliseconds"]
    if run.get("complete", 1) < 1:
        print(f"note: Kelvra's run met its deadline after {run['trials']:.0f} trials, not {TRIALS:,}")

    # (label, Kelvra ms, peer ms, goal as the largest ratio, or None)
    rows = [
        ("sum of 4 dice: density, E, variance (sympy.stats)", ours["BM_distribution_of_sum_of_4_dice"]["milliseconds"],
         median_milliseconds(lambda: dice_sum_answers(4), repeats), 0.1),
        ("sum of 5 dice: density, E, variance (sympy.stats)", ours["BM_distribution_of_sum_of_5_dice"]["milliseconds"],
         median_milliseconds(lambda: dice_sum_answers(5), repeats), 0.1),
        ("100,000 die trials, one stream (numpy integers)", trials, median_milliseconds(bulk_trials, repeats), None),
        ("100,000 die trials, a Philox per trial (numpy)", trials,
         median_milliseconds(per_trial_generators, repeats), 1 / 3),
    ]
    own_part, objects = own_part_medians(arguments.workspace_binary)
    rows.append(("operation's own part, 256 atoms (json.dumps + sha256)", own_part["milliseconds"],
                 median_milliseconds(lambda: fingerprint_and_measure(objects), repeats), 1.0))

    print_comparison(rows, 54)


if __name__ == "__main__":
    main()
