#!/usr/bin/env python3
"""Times orv on generated documents of 1,000, 10,000 and 100,000 modules.

For each shape and size it writes one document, runs orv on it a few times and
prints the best wall time per module, the peak resident memory and the size of
the shader, so that growth that is worse than linear shows as a rising time per
module.

Usage: bench/benchmark.py [path/to/orv]   (default: build/app/orv)
Needs GNU time (/usr/bin/time); scripts/benchmark installs it, builds and runs this.
"""

import json
import os
import subprocess
import sys
import tempfile
import time

SIZES = (1_000, 10_000, 100_000)
RUNS = 3


def terrain_type(name, modules, outputs_source):
    return {
        "name": name,
        "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": outputs_source}],
        "modules": modules,
    }


def flat_document(count):
    """One type: a long chain of additions, with a wide fan-out from one noise module."""
    modules = [{"name": "noise", "type": "fbm2", "inputs": {"pos": "inputs.pos", "octaves": 4}}]
    previous = "noise.result"
    for index in range(1, count):
        # Every fourth module also reads the noise module directly: fan-out.
        rhs = "noise.result" if index % 4 == 0 else 0.001 * index
        modules.append({"name": f"m{index}", "type": "add1", "inputs": {"lhs": previous, "rhs": rhs}})
        previous = f"m{index}.result"
    return {"moduleTypes": [terrain_type("terrain", modules, previous)]}


def nested_document(count):
    """Three levels of composite types: terrain uses ranges, a range uses ten hills."""
    hill_modules = [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos", "seed": 1}}]
    for index in range(1, 10):
        hill_modules.append({"name": f"s{index}", "type": "mul1",
                             "inputs": {"lhs": hill_modules[-1]["name"] + ".result", "rhs": 0.9}})
    hill = terrain_type("hill", hill_modules, "s9.result")

    range_modules = []
    previous = None
    for index in range(10):
        range_modules.append({"name": f"h{index}", "type": "hill", "inputs": {"pos": "inputs.pos"}})
        total = {"name": f"t{index}", "type": "add1",
                 "inputs": {"lhs": f"h{index}.height", "rhs": previous or 0}}
        range_modules.append(total)
        previous = f"t{index}.result"
    mountain_range = terrain_type("range", range_modules, previous)

    # Each range inlines 10 hills of 10 modules plus 20 modules of its own.
    per_range = 10 * 12 + 20
    terrain_modules = []
    previous = None
    for index in range(max(1, count // per_range)):
        terrain_modules.append({"name": f"r{index}", "type": "range", "inputs": {"pos": "inputs.pos"}})
        terrain_modules.append({"name": f"a{index}", "type": "add1",
                                "inputs": {"lhs": f"r{index}.height", "rhs": previous or 0}})
        previous = f"a{index}.result"
    return {"moduleTypes": [terrain_type("terrain", terrain_modules, previous), mountain_range, hill]}


def run(orv, path):
    best = None
    peak = 0
    size = 0
    for _ in range(RUNS):
        # GNU time reports the peak memory of orv alone: a child's own count
        # would start from what this process held when it forked.
        with tempfile.TemporaryFile() as out, tempfile.NamedTemporaryFile("r") as report:
            start = time.perf_counter()
            status = subprocess.call(["/usr/bin/time", "-o", report.name, "-f", "%M", orv, path],
                                     stdout=out, stderr=subprocess.DEVNULL)
            elapsed = time.perf_counter() - start
            if status != 0:
                sys.exit(f"orv failed on {path} with status {status}")
            size = out.seek(0, os.SEEK_END)
            peak = max(peak, int(report.read().split()[-1]))
        best = elapsed if best is None else min(best, elapsed)
    return best, peak * 1024, size


def main():
    orv = sys.argv[1] if len(sys.argv) > 1 else "build/app/orv"
    keep = os.environ.get("ORV_BENCH_KEEP")  # a folder to keep the documents in
    print(f"{'shape':8} {'modules':>8} {'time/module':>12} {'peak memory':>12} {'output':>10} {'peak/output':>12}")
    with tempfile.TemporaryDirectory() as scratch:
        directory = keep or scratch
        for shape, make in (("flat", flat_document), ("nested", nested_document)):
            per_module = {}
            for count in SIZES:
                path = os.path.join(directory, f"{shape}{count}.orv.json")
                with open(path, "w") as file:
                    json.dump(make(count), file)
                seconds, peak, size = run(orv, path)
                per_module[count] = seconds / count
                print(f"{shape:8} {count:8} {per_module[count] * 1e6:9.2f} us {peak / 2**20:9.1f} MiB"
                      f" {size / 2**20:7.1f} MiB {peak / max(size, 1):11.1f}x")
            print(f"{shape:8} time per module at {SIZES[-1]:,} / at {SIZES[0]:,}: "
                  f"{per_module[SIZES[-1]] / per_module[SIZES[0]]:.2f}")


if __name__ == "__main__":
    main()
