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
