"""What the peer comparisons share: the medians of Kelvra's benchmarks, read
from a bench binary's JSON output, and the median time of a peer's job."""

import json
import statistics
import subprocess
import sys
import time

UNIT_MILLISECONDS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}


def kelvra_medians(binary, names):
    """The median entry (real time in milliseconds and counters) of each named benchmark."""
    pattern = "|".join(f"^{name}(/|$)" for name in names)
    output = subprocess.run([binary, "--benchmark_format=json", f"--benchmark_filter={pattern}"],
                            check=True, capture_output=True, text=True).stdout
    medians = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("error_occurred"):
            sys.exit(f"{entry['run_name']}: {entry.get('error_message')}")
        if entry.get("aggregate_name") != "median":
            continue
        name = entry["run_name"].split("/")[0]
        entry["milliseconds"] = entry["real_time"] * UNIT_MILLISECONDS[entry["time_unit"]]
        medians[name] = entry
    missing = [name for name in names if name not in medians]
    if missing:
        sys.exit(f"{binary} reported no median for {', '.join(missing)}")
    return medians


def median_milliseconds(job, repeats):
    """The median wall time of `repeats` calls of the job."""
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        job()
        times.append((time.perf_counter() - start) * 1000.0)
    return statistics.median(times)


def print_comparison(rows, label_width):
    """A table of (label, Kelvra ms, peer ms, goal as the largest ratio or None) with each ratio's verdict."""
    print(f"{'case':<{label_width}}{'Kelvra ms':>12}{'peer ms':>12}{'ratio':>9}  goal")
    for label, kelvra, peer, goal in rows:
        ratio = kelvra / peer
        verdict = "reported only" if goal is None else f"<= {goal:.3f}: {'met' if ratio <= goal else 'missed'}"
        print(f"{label:<{label_width}}{kelvra:>12.3f}{peer:>12.3f}{ratio:>9.4f}  {verdict}")
