#!/usr/bin/python3
"""Kelvra's data engine against pandas, NumPy and Python's exact statistics.

bench/data_engine_bench.cpp writes its table (10,000 records of 10 fields,
about 8 MB) and its 64-object filter into a temporary folder and reports its
medians; pandas then does the same jobs on the same file, each timed as the
median of --repeats runs:
- reading: `read_csv` with every field as text (`dtype=str`,
  `keep_default_na=False`), as Kelvra's reader keeps field texts (goal:
  Kelvra at most half its time);
- the review of a fresh import (reading, typing, checking, quality) against
  `read_csv` with type inference, which gives floats and keeps no origins
  (goal: Kelvra at most twice its time);
- the same filter as a boolean mask under Kleene logic (pandas' nullable
  booleans), which also checks that both keep the same number of rows;
- `describe`, `value_counts`, `numpy.histogram` on the same 65 edges and
  `groupby().describe()` beside Kelvra's summary, frequencies, histogram and
  group summary (floats: reported only);
- the exact peer of the summary: `statistics` over `fractions.Fraction`
  values (count, sum, mean, extremes, quartiles by (n - 1)p interpolation,
  both variances), the values read beforehand (goal: Kelvra at most a
  quarter of its time);
- bench/data_comparison_bench.cpp's comparison of 10,000 observations of
  200 values with a model of 200 weighted values against the same job on
  the same table: each value's rows found by `groupby` (its count and the
  first 256 rows, which Kelvra's answer names), its exact share of the
  observations, the model's exact probability, the expected count and the
  difference (`fractions.Fraction`, the weights read beforehand; reported
  only), Kelvra timed on chunks loaded afresh and, apart, on chunks whose
  column it counted before. Kelvra's answer also carries what pandas has no part of: the
  probability engine's whole distribution as evidence, the model's
  specification and both items' captured inputs.

Prints milliseconds on each side and the ratio Kelvra / peer.

Usage: bench/peers/data_vs_pandas.py [BENCH_BINARY] [--comparison-binary BINARY] [--repeats N]
Needs Debian's python3-pandas, hence Debian's /usr/bin/python3.
"""

import argparse
import json
import os
import statistics
import tempfile
from fractions import Fraction
from functools import reduce

import numpy
import pandas

from bench_results import kelvra_medians, median_milliseconds, print_comparison

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_BINARY = os.path.join(REPOSITORY, "build", "release", "bench_data_engine_bench")
DEFAULT_COMPARISON_BINARY = os.path.join(REPOSITORY, "build", "release", "bench_data_comparison_bench")
DEFAULT_REPEATS = 5

READ = "BM_read_table_10000x10_8MB__goal_25ms"
REVIEW = "BM_review_path_table__goal_150ms"
FILTER = "BM_filter_64_objects_depth_8_over_10000_rows__goal_10ms"
SUMMARY = "BM_summary_of_mass_10000_rows__goal_20ms"
HISTOGRAM = "BM_histogram_of_mass_65_edges_10000_rows__goal_10ms"
GROUPS = "BM_group_summary_of_mass_by_64_sites_10000_rows__goal_25ms"
FREQUENCY = "BM_frequency_of_64_sites_10000_rows"
COMPARISON = "BM_data_model_comparison_foundation_10000_rows_200_values__goal_25ms"
COMPARISON_COUNTED = "BM_data_model_comparison_foundation_10000_rows_200_values_chunks_counted"
EDGES = list(range(-1024, 1025, 32))
ROW_ID_LIMIT = 256  # rows a frequency bin names, as core/data/frequency.h's kBinRowIdLimit

COMPARISONS = {
    "eq": lambda column, value: column == value,
    "ne": lambda column, value: column != value,
    "lt": lambda column, value: column < value,
    "le": lambda column, value: column <= value,
    "gt": lambda column, value: column > value,
    "ge": lambda column, value: column >= value,
}


def filter_mask(frame, node):
    """The filter's outcome per row as nullable booleans: NA where Kelvra's is unknown."""
    kind = node["kind"]
    if kind == "all":
        return reduce(lambda a, b: a & b, (filter_mask(frame, term) for term in node["terms"]))
    if kind == "any":
        return reduce(lambda a, b: a | b, (filter_mask(frame, term) for term in node["terms"]))
    if kind == "not":
        return ~filter_mask(frame, node["term"])
    column = frame[node["columnId"]]
    if kind == "isMissing":
        return column.isna().astype("boolean")
    if kind == "inCategories":
        outcome = column.isin(node["categoryIds"]).astype("boolean")
    else:
        outcome = COMPARISONS[node["op"]](column, float(node["typedValue"]["value"])).astype("boolean")
    outcome[column.isna()] = pandas.NA
    return outcome


def exact_summary(values):
    """What Kelvra's summary computes, exactly, from Fraction values."""
    ordered = sorted(values)
    return (len(values), sum(values), statistics.mean(values), ordered[0], ordered[-1], statistics.median(ordered),
            statistics.quantiles(ordered, n=4, method="inclusive"), statistics.variance(values),
            statistics.pvariance(values))


def expected_counts(column, values, weights):
    """What the model comparison gives per model value: the observed count, its exact share of the observations
    and the first ROW_ID_LIMIT rows holding the value; the model's exact probability, the expected count and the
    difference."""
    rows_of = column.groupby(column, sort=False).indices
    contributing = int(column.count())
    total = sum(weights)
    rows = []
    for value, weight in zip(values, weights):
        held = rows_of.get(value, ())
        count = len(held)
        share = Fraction(count, contributing) if contributing else None
        probability = Fraction(weight, total)
        expected = probability * contributing
        rows.append((value, count, share, probability, expected, count - expected, list(held[:ROW_ID_LIMIT])))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default=DEFAULT_BINARY)
    parser.add_argument("--comparison-binary", default=DEFAULT_COMPARISON_BINARY)
    parser.add_argument("--repeats", type=int, default=DEFAULT_REPEATS)
    arguments = parser.parse_args()
    repeats = arguments.repeats
    with tempfile.TemporaryDirectory() as folder:
        os.environ["KELVRA_DATA_BENCH_FILES"] = folder
        ours = kelvra_medians(arguments.binary, [READ, REVIEW, FILTER, SUMMARY, HISTOGRAM, GROUPS, FREQUENCY])
        ours.update(kelvra_medians(arguments.comparison_binary, [COMPARISON, COMPARISON_COUNTED]))
        table = os.path.join(folder, "table.csv")
        observations = pandas.read_csv(os.path.join(folder, "comparison.csv"))["value"]
        with open(os.path.join(folder, "comparison_model.json"), encoding="utf-8") as written:
            model = json.load(written)
        with open(os.path.join(folder, "filter.json"), encoding="utf-8") as written:
            wide_filter = json.load(written)

        def read_as_text():
            return pandas.read_csv(table, dtype=str, keep_default_na=False)

        def read_inferring():
            return pandas.read_csv(table)

        texts = read_as_text()
        frame = read_inferring()
        mass_values = [Fraction(text) for text in texts["mass"] if text != ""]
        mass = frame["mass"]
        kept = int(filter_mask(frame, wide_filter).fillna(False).sum())
        if kept != int(ours[FILTER]["included"]):
            print(f"note: pandas keeps {kept} rows, Kelvra {ours[FILTER]['included']:.0f}")

        # (label, Kelvra ms, peer ms, goal as the largest ratio, or None)
        rows = [
            ("reading (read_csv, dtype=str)", ours[READ]["milliseconds"], median_milliseconds(read_as_text, repeats),
             0.5),
            ("review path (read_csv, inferring)", ours[REVIEW]["milliseconds"],
             median_milliseconds(read_inferring, repeats), 2.0),
            ("64-object filter (boolean mask)", ours[FILTER]["milliseconds"],
             median_milliseconds(lambda: filter_mask(frame, wide_filter).fillna(False), repeats), None),
            ("summary (describe)", ours[SUMMARY]["milliseconds"], median_milliseconds(mass.describe, repeats), None),
            ("summary (statistics, Fraction)", ours[SUMMARY]["milliseconds"],
             median_milliseconds(lambda: exact_summary(mass_values), repeats), 0.25),
            ("frequency of site (value_counts)", ours[FREQUENCY]["milliseconds"],
             median_milliseconds(frame["site"].value_counts, repeats), None),
            ("histogram, 65 edges (numpy.histogram)", ours[HISTOGRAM]["milliseconds"],
             median_milliseconds(lambda: numpy.histogram(mass.dropna(), bins=EDGES), repeats), None),
            ("group summary by site (groupby.describe)", ours[GROUPS]["milliseconds"],
             median_milliseconds(lambda: frame.groupby("site")["mass"].describe(), repeats), None),
        ]
        # pandas' side is timed once and set beside both of Kelvra's: on
        # chunks loaded afresh, and on chunks whose column was counted before.
        peer_comparison = median_milliseconds(
            lambda: expected_counts(observations, model["values"], model["weights"]), repeats)
        rows += [
            ("model comparison, 200 values (groupby, Fraction)", ours[COMPARISON]["milliseconds"], peer_comparison,
             None),
            ("  the same, chunks counted before", ours[COMPARISON_COUNTED]["milliseconds"], peer_comparison, None),
        ]
    review = ours[REVIEW]
    print("review split (ms): " + ", ".join(f"{part} {review[part + '_ms']:.2f}"
                                            for part in ("reading", "specification", "typing", "checking", "quality")))
    print_comparison(rows, 56)


if __name__ == "__main__":
    main()
