#!/usr/bin/python3
"""A small run_math_operation through `kelvra --serve`, as a student's window
sends it: the median and 95th percentile of 30 calls (after one that warms
up) of three operations, each on an item of a notebook of its own, made
first through the commands the window sends for it:
- C(100, 50) of a counting item, counted by its rule: a choice of k of n
  numbers with n = 100 and k = 50 (review_counting, accept_counting);
- the Euclid rows of two 40-digit integers typed as a Numbers item
  (review_integer, accept_integer);
- the summary of 200 data values, missing values excluded with counts: the
  "mass" column of the first 200 records of the data benchmarks' table,
  uploaded in chunks as the window uploads a table too large to paste
  (begin_data_import, write_data_import_chunk, finish_data_import),
  reviewed, given the benchmarks' specification, reviewed again and
  accepted (review_data, accept_data).
Each item is read once with read_math_item, as its workspace reads it for
the recorded context every operation names.

The service keeps an operation's answer by its arguments less the request
id, with the item's inputs as captured for the call, so a window's run
repeated on the same item (a lens shown again) is answered from the kept
answer. Each timed call has a new request id and a member of its own,
"timedCall", that no operation reads: it is computed afresh. The last of
them sent again 30 times gives the kept answer's figure.

A call is timed from the start of its request until the last byte of its
answer is received; the answer is parsed and checked after that, so no
figure holds the client's own parse of an answer (Python's, slower than the
window's), startup_status's no more than an operation's.

Each row's bound is 2 x the median of 30 startup_status calls (the cheapest
command on the same road) + the operation's computation in process: the
median answer_ms of its benchmark in bench/small_operations_bench.cpp. The
verdict is the median's. Every answer must be a success, C(100, 50) be
100891344545564193334812497256 by the binomial rule, the Euclid answer's
gcd and Bezout coefficients right, and the summary's n and sum those of
the table's values.

Usage: bench/operation_ipc_timings.py [KELVRA_BINARY]
bench_small_operations_bench and bench_data_engine_bench (which writes the
table) are taken from the folder of KELVRA_BINARY.
"""

import csv
import hashlib
import io
import math
import os
import subprocess
import sys
import tempfile
import uuid
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import marker_vs_cas  # noqa: E402  (the server it starts)
from bench_results import kelvra_medians  # noqa: E402
from marker_ipc_timings import figures  # noqa: E402

CALLS = 30
SMALL_OPERATIONS_BENCH = "bench_small_operations_bench"
DATA_ENGINE_BENCH = "bench_data_engine_bench"
A = "3141592653589793238462643383279502884197"
B = "2718281828459045235360287471352662497757"
C_100_50 = "100891344545564193334812497256"
SUMMARY_RECORDS = 200
# The window sends a table over its paste size as a file, in chunks of this
# many bytes.
CHUNK_BYTES = 65_536
SITES = 64
COLOURS = ["red", "orange", "yellow", "green", "blue", "indigo", "violet", "grey"]


def new_id():
    return str(uuid.uuid4())


def refused(what, answer):
    sys.exit(f"operation_ipc_timings: {what} refused: {answer}")


class Notebook:
    """A notebook made as the window's "Start thinking" makes it and edited
    as its controller edits: an envelope at the revision last read."""

    def __init__(self, server):
        self.server = server
        start = {"commandId": new_id(), "title": "Untitled investigation", "notation": "en"}
        view = self.send("create_notebook", start)
        self.id = view["notebook"]["id"]
        self.revision = view["notebook"]["revision"]
        self.draft_id = view["draft"]["id"]

    def send(self, name, args):
        ok, answer = self.server.call(name, args)
        if not ok:
            refused(name, answer)
        return answer

    def ask(self, name, args):
        return self.send(name, {"notebookId": self.id, **args})

    def edit(self, name, payload):
        envelope = {"commandId": new_id(), "notebookId": self.id, "expectedRevision": self.revision, "payload": payload}
        answer = self.send(name, envelope)
        self.revision = answer["notebook"]["revision"]
        return answer

    def accept(self, name, payload):
        """The item the accept adds, as the document lists it, and its read."""
        item = self.edit(name, payload)["changes"]["mathDocument"]["document"]["items"][-1]
        return item, self.ask("read_math_item", {"versionId": item["versionId"]})


def counting_operation(notebook):
    """C(100, 50) of the item "choose k of n numbers", as counted by its rule."""
    n, k, numbers = new_id(), new_id(), new_id()
    specification = {
        "kind": "countingInvestigation",
        "name": "Choose numbers",
        "parameters": [{"id": n, "name": "n"}, {"id": k, "name": "k"}],
        "pools": [{"kind": "indexed", "id": numbers, "name": "Numbers",
                   "size": {"kind": "parameter", "parameterId": n}}],
        "root": {"kind": "draw", "id": new_id(), "poolId": numbers, "length": {"kind": "parameter", "parameterId": k},
                 "order": "unordered", "repetition": "forbidden"},
    }
    bindings = [{"parameterId": parameter, "binding": {"kind": "local", "value": value}, "sources": []}
                for parameter, value in ((n, "100"), (k, "50"))]
    request = {"specification": specification, "bindings": bindings, "text": "", "fromDraft": False}
    review = notebook.ask("review_counting", {"baseDocumentId": None, "baseDraftId": notebook.draft_id, **request})
    item, read = notebook.accept("accept_counting", {**request, "baseDocumentId": review["baseDocumentId"],
                                                     "baseDraftId": review["baseDraftId"], "mappingConfirmed": True,
                                                     "distinctLabelsConfirmed": True})

    def wrong(result):
        right = result.get("status") == "exact" and result.get("value") == C_100_50
        if not right or result.get("evidence", {}).get("rule") != "binomial":
            return f"C(100, 50) is {result.get('value')} by {result.get('evidence', {}).get('rule')}"
        return None

    return {"profile": "finite-counting-v1", "operation": "counting_count", "item": item,
            "contextId": read["context"]["id"]}, wrong


def euclid_operation(notebook):
    """Euclid's rows of a and b, the item's two inputs."""
    request = {"name": "Numbers", "text": f"a = {A}, b = {B}", "sourceRole": "definition", "fromDraft": False}
    review = notebook.ask("review_integer", {"baseDocumentId": None, "baseDraftId": notebook.draft_id, **request})
    item, read = notebook.accept("accept_integer", {**request, "baseDocumentId": review["baseDocumentId"],
                                                    "baseDraftId": review["baseDraftId"], "mappingConfirmed": True})
    a, b = (entry["id"] for entry in read["specification"]["inputs"])
    gcd = math.gcd(int(A), int(B))

    def wrong(result):
        if result.get("gcd") != str(gcd) or int(result.get("u", 0)) * int(A) + int(result.get("v", 0)) * int(B) != gcd:
            return f"gcd {result.get('gcd')} with u = {result.get('u')}, v = {result.get('v')}, not {gcd}"
        return None

    return {"profile": "integer-number-theory-v1", "operation": "integer_euclid", "a": a, "b": b, "item": item,
            "contextId": read["context"]["id"]}, wrong


def summary_table(binary):
    """The header and the first 200 records of the table bench_data_engine_bench writes."""
    with tempfile.TemporaryDirectory() as folder:
        environment = dict(os.environ, KELVRA_DATA_BENCH_FILES=folder)
        subprocess.run([binary, "--benchmark_list_tests=true"], env=environment, check=True, capture_output=True)
        with open(os.path.join(folder, "table.csv"), "rb") as written:
            table = written.read()
    # A record ends at a line break outside quotes: the notes hold line breaks.
    quoted = False
    ended = -1
    for at, byte in enumerate(table):
        if byte == ord('"'):
            quoted = not quoted
        elif byte == ord("\n") and not quoted:
            ended += 1
            if ended == SUMMARY_RECORDS:
                return table[: at + 1]
    sys.exit(f"operation_ipc_timings: {binary} wrote fewer than {SUMMARY_RECORDS} records")


def readings_specification(proposed):
    """The benchmarks' specification of the table on the columns the review
    proposed: six numeric ("NA" a missing level), the sites and colours
    categorical, the notes text; with what one row represents, which an
    accept asks for."""
    columns = {column["name"]: column for column in proposed["columns"]}
    for name in ("count", "mass", "ratio", "reading", "visits", "level"):
        columns[name]["kind"] = "numeric"
    columns["level"]["interpretation"]["missingTokens"] = ["NA"]
    columns["site"]["kind"] = "categorical"
    columns["site"]["categoryLevels"] = [{"id": f"s{index:02d}", "label": f"Site {index}"} for index in range(SITES)]
    columns["colour"]["kind"] = "categorical"
    columns["colour"]["categoryLevels"] = [{"id": colour, "label": colour} for colour in COLOURS]
    return {**proposed, "name": "Station readings", "originKind": "observed", "observationUnit": "one station reading"}


def summary_operation(notebook, table):
    """The summary of the "mass" column, missing values excluded with counts."""
    import_id = new_id()
    notebook.edit("begin_data_import", {"importId": import_id, "name": "readings.csv", "byteLength": len(table)})
    for offset in range(0, len(table), CHUNK_BYTES):
        chunk = list(table[offset: offset + CHUNK_BYTES])
        notebook.edit("write_data_import_chunk", {"importId": import_id, "offset": offset, "bytes": chunk})
    notebook.edit("finish_data_import", {"importId": import_id, "sha256": hashlib.sha256(table).hexdigest()})
    source = {"delimiter": ",", "header": True, "importId": import_id}
    first = notebook.ask("review_data", {"requestId": new_id(), "baseDocumentId": None, **source})
    review = notebook.ask("review_data", {"requestId": new_id(), "baseDocumentId": None, **source,
                                          "specification": readings_specification(first["specification"])})
    invalid = [column["columnId"] for column in review["quality"]["columns"] if column["invalid"]]
    if invalid:
        sys.exit(f"operation_ipc_timings: the reviewed table has invalid entries in {invalid}")
    item, read = notebook.accept("accept_data", {**source, "specification": review["specification"],
                                                 "baseDocumentId": review["baseDocumentId"],
                                                 "baseDraftId": review["baseDraftId"], "mappingConfirmed": True})
    mass = next(column["id"] for column in review["specification"]["columns"] if column["name"] == "mass")
    values = [Fraction(row["mass"]) for row in csv.DictReader(io.StringIO(table.decode("utf-8"))) if row["mass"]]

    def wrong(result):
        total = result.get("sum", {})
        missing = result.get("counts", {}).get("missing")
        summed = Fraction(int(total.get("numerator", 0)), int(total.get("denominator", 1)))
        if result.get("n") != len(values) or missing != SUMMARY_RECORDS - len(values) or summed != sum(values):
            return f"n {result.get('n')}, {missing} missing and sum {summed}, not {len(values)} and {sum(values)}"
        return None

    return {"profile": "finite-data-v1", "operation": "data_summary", "columnId": mass,
            "recipe": {"missing": "excludeWithCounts"}, "offset": 0, "item": item,
            "contextId": read["context"]["id"]}, wrong


def timed_operation(notebook, request, wrong, call):
    """One run_math_operation as the window's operation runner sends it, its
    answer checked; answers its milliseconds."""
    args = {"notebookId": notebook.id, "requestId": new_id(), **request, "timedCall": call}
    ok, answer, elapsed = notebook.server.timed_call("run_math_operation", args)
    if not ok or not isinstance(answer, dict) or answer.get("diagnostic") or not isinstance(answer.get("result"), dict):
        refused(f"run_math_operation {request['operation']}", answer)
    if (fault := wrong(answer["result"])) is not None:
        sys.exit(f"operation_ipc_timings: {request['operation']}: {fault}")
    return elapsed


def timed_floor(server):
    ok, status, elapsed = server.timed_call("startup_status", {})
    if not ok or status.get("status") != "ready":
        refused("startup_status", status)
    return elapsed


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else marker_vs_cas.DEFAULT_BINARY
    folder = os.path.dirname(os.path.abspath(binary))
    small_operations, data_engine = (os.path.join(folder, name) for name in (SMALL_OPERATIONS_BENCH, DATA_ENGINE_BENCH))
    for needed in (binary, small_operations, data_engine):
        if not os.path.isfile(needed):
            sys.exit(f"operation_ipc_timings: {needed} is not built")
    table = summary_table(data_engine)
    # (label, benchmark, the item and request made on a new notebook)
    rows = [
        ("C(100, 50) by its rule", "BM_counting_count_C_100_50", counting_operation),
        ("Euclid of two 40-digit integers", "BM_integer_euclid_40_digits", euclid_operation),
        ("summary of 200 data values", "BM_data_summary_of_200_values",
         lambda notebook: summary_operation(notebook, table)),
    ]
    computed = kelvra_medians(small_operations, [benchmark for _, benchmark, _ in rows])
    server = marker_vs_cas.KelvraServer(binary)
    try:
        made = []
        for label, benchmark, make in rows:
            notebook = Notebook(server)
            made.append((label, computed[benchmark]["answer_ms"], notebook, *make(notebook)))
        floor, _ = figures([timed_floor(server) for _ in range(CALLS)])
        print(f"startup_status: median {floor:6.3f} ms over {CALLS} calls")
        for label, answer_ms, notebook, request, wrong in made:
            timed_operation(notebook, request, wrong, 0)  # the first call pays what is read once
            fresh = [timed_operation(notebook, request, wrong, call) for call in range(1, CALLS + 1)]
            again = [timed_operation(notebook, request, wrong, CALLS) for _ in range(CALLS)]
            median, p95 = figures(fresh)
            again_median, _ = figures(again)
            bound = 2 * floor + answer_ms
            verdict = "met" if median <= bound else "NOT met"
            print(
                f"{label:32s} median {median:6.3f} ms p95 {p95:6.3f} ms"
                f"  bound {bound:6.3f} ms (2 x {floor:.3f} + {answer_ms:.3f}) {verdict:8s}"
                f" kept answer median {again_median:6.3f} ms"
            )
    finally:
        server.close()


if __name__ == "__main__":
    main()
