#!/usr/bin/env python3
"""Times orv on generated documents and compares it with the floor.

Prints, in order:
- the scaling table: for each shape at 1,000, 10,000 and 100,000 modules, the
  best wall time per module, the peak resident memory and the shader's size;
- the floor comparison at 100,000 modules: orv's best time divided by that of
  bench/floor.cpp (read the document, parse it with RapidJSON, write as many
  bytes as orv's shader), the two run in turns so that both see the same
  machine;
- the per-module time at 1,000,000 modules against that at 10,000;
- the peak memory of a document of 4,096-port types at the link limit;
- what the model costs on the heap (bench/modelcost.cpp): per module, per
  link, per port, and per module of the 100,000-module documents.

Usage: bench/benchmark.py [path/to/orv]   (default: build/app/orv; the helpers
orv_floor and orv_modelcost are taken from the build's bench/ folder)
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
FLOOR_RUNS = 5
FLOOR_SIZE = 100_000
LARGE_SIZES = (10_000, 1_000_000)
# The reader refuses a document whose modules would own more than this many links.
LINK_LIMIT = 1 << 24
WIDE_PORTS = 4096


def terrain_type(name, modules, outputs_source):
    return {
        "name": name,
        "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": outputs_source}],
        "modules": modules,
    }


def addition_chain(prefix, count, first_index=1):
    """`count` additions, each of the one before; every fourth also reads the noise module."""
    modules = []
    previous = "noise.result"
    for index in range(first_index, first_index + count):
        rhs = "noise.result" if index % 4 == 0 else 0.001 * index
        modules.append({"name": f"{prefix}{index}", "type": "add1", "inputs": {"lhs": previous, "rhs": rhs}})
        previous = f"{prefix}{index}.result"
    return modules, previous


def noise_module():
    return {"name": "noise", "type": "fbm2", "inputs": {"pos": "inputs.pos", "octaves": 4}}


def flat_document(count):
    """One type: a long chain of additions, with a wide fan-out from one noise module."""
    chain, last = addition_chain("m", count - 1)
    return {"moduleTypes": [terrain_type("terrain", [noise_module()] + chain, last)]}


def sparse_document(count):
    """The flat shape, but only an eighth of the modules reach the output.

    At 1,000,000 modules the flat shader would pass the 256 MiB that orv
    refuses (and so would its estimate at a quarter); the model holds them all.
    """
    used, last = addition_chain("m", count // 8 - 1)
    unused, _ = addition_chain("u", count - count // 8)
    return {"moduleTypes": [terrain_type("terrain", [noise_module()] + used + unused, last)]}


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


def wide_document():
    """Modules of a type of 4,096 inputs, as many as the link limit allows.

    Each module sets one input; none reaches the output, so the shader is
    small and the peak is the model's.
    """
    ports = [{"name": f"input{index:04d}", "type": "1f"} for index in range(WIDE_PORTS)]
    wide = {"name": "wide", "inputs": ports, "outputs": [{"name": "result", "source": "inputs.input0000"}],
            "modules": []}
    noise = {"name": "noise", "type": "noise2", "inputs": {"pos": "inputs.pos"}}
    # noise2 has two inputs and one output; the wide type one output.
    count = (LINK_LIMIT - 3) // (WIDE_PORTS + 1)
    modules = [noise] + [{"name": f"w{index}", "type": "wide", "inputs": {"input0000": 0.5}}
                         for index in range(count)]
    return {"moduleTypes": [terrain_type("terrain", modules, "noise.result"), wide]}


def measured(command, stdout):
    """Exit status, wall time and peak resident bytes of `command`, its output into `stdout`."""
    # GNU time reports the peak memory of the command alone: a child's own
    # count would start from what this process held when it forked.
    with tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        status = subprocess.call(["/usr/bin/time", "-o", report.name, "-f", "%M"] + command,
                                 stdout=stdout, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        return status, elapsed, int(report.read().split()[-1]) * 1024


def timed(command, stdout):
    """Wall time and peak resident bytes of `command`, which must succeed, its output into `stdout`."""
    stdout.seek(0)
    stdout.truncate()
    status, elapsed, peak = measured(command, stdout)
    if status != 0:
        sys.exit(f"{' '.join(command)} failed with status {status}")
    return elapsed, peak


def run(orv, path, runs=RUNS):
    """Best time, peak memory and output size of orv on `path`."""
    best, peak, size = None, 0, 0
    with tempfile.TemporaryFile() as out:
        for _ in range(runs):
            elapsed, resident = timed([orv, path], out)
            size = out.seek(0, os.SEEK_END)
            peak = max(peak, resident)
            best = elapsed if best is None else min(best, elapsed)
    return best, peak, size


def against_floor(orv, floor, path):
    """Best times of orv and of the floor, run in turns, with orv's peak and output size."""
    best_orv, best_floor, peak, size = None, None, 0, 0
    with tempfile.TemporaryFile() as out:
        for _ in range(FLOOR_RUNS):
            elapsed, resident = timed([orv, path], out)
            size = out.seek(0, os.SEEK_END)
            peak = max(peak, resident)
            best_orv = elapsed if best_orv is None else min(best_orv, elapsed)
            elapsed, _ = timed([floor, path, str(size)], out)
            best_floor = elapsed if best_floor is None else min(best_floor, elapsed)
    return best_orv, best_floor, peak, size


def write_document(directory, name, document):
    path = os.path.join(directory, name)
    with open(path, "w") as file:
        json.dump(document, file)
    return path


def model_costs(modelcost, documents):
    """The figures of orv_modelcost: parts, then per document (bytes, modules)."""
    parts = {}
    for line in subprocess.check_output([modelcost], text=True).splitlines():
        name, value = line.split()
        parts[name] = float(value)
    per_document = {}
    for line in subprocess.check_output([modelcost] + documents, text=True).splitlines():
        fields = line.split()
        if fields[0] == "document":
            per_document[fields[1]] = (int(fields[2]), int(fields[3]))
    return parts, per_document


def main():
    orv = sys.argv[1] if len(sys.argv) > 1 else "build/app/orv"
    helpers = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(orv))), "bench")
    floor = os.path.join(helpers, "orv_floor")
    modelcost = os.path.join(helpers, "orv_modelcost")
    keep = os.environ.get("ORV_BENCH_KEEP")  # a folder to keep the documents in
    shapes = (("flat", flat_document), ("nested", nested_document))
    with tempfile.TemporaryDirectory() as scratch:
        directory = keep or scratch

        print(f"{'shape':8} {'modules':>9} {'time/module':>12} {'peak memory':>12} {'output':>10} {'peak/output':>12}")
        largest = {}
        for shape, make in shapes:
            per_module = {}
            for count in SIZES:
                path = write_document(directory, f"{shape}{count}.orv.json", make(count))
                largest[shape] = path
                seconds, peak, size = run(orv, path)
                per_module[count] = seconds / count
                print(f"{shape:8} {count:9,} {per_module[count] * 1e6:9.2f} us {peak / 2**20:9.1f} MiB"
                      f" {size / 2**20:7.1f} MiB {peak / max(size, 1):11.1f}x")
            print(f"{shape:8} time per module at {SIZES[-1]:,} / at {SIZES[0]:,}: "
                  f"{per_module[SIZES[-1]] / per_module[SIZES[0]]:.2f}")

        print(f"\nagainst the floor at {FLOOR_SIZE:,} modules (best of {FLOOR_RUNS}, in turns; goals 2.0 and 2.0):")
        print(f"{'shape':8} {'orv':>8} {'floor':>8} {'orv/floor':>10} {'peak':>10} {'shader':>10} {'peak/shader':>12}")
        for shape, _ in shapes:
            seconds, floor_seconds, peak, size = against_floor(orv, floor, largest[shape])
            print(f"{shape:8} {seconds:7.3f}s {floor_seconds:7.3f}s {seconds / floor_seconds:9.2f}x"
                  f" {peak / 2**20:6.1f} MiB {size / 2**20:6.1f} MiB {peak / max(size, 1):11.2f}x")

        print("\nsparse: the flat shape with an eighth of its modules reaching the output (goal 1.2):")
        per_module = {}
        for count in LARGE_SIZES:
            path = write_document(directory, f"sparse{count}.orv.json", sparse_document(count))
            seconds, peak, size = run(orv, path)
            per_module[count] = seconds / count
            print(f"sparse   {count:9,} {per_module[count] * 1e6:9.2f} us {peak / 2**20:9.1f} MiB"
                  f" {size / 2**20:7.1f} MiB")
            os.remove(path)
        print(f"sparse   time per module at {LARGE_SIZES[1]:,} / at {LARGE_SIZES[0]:,}: "
              f"{per_module[LARGE_SIZES[1]] / per_module[LARGE_SIZES[0]]:.2f}")

        path = write_document(directory, "wide.orv.json", wide_document())
        seconds, peak, _ = run(orv, path, runs=1)
        print(f"\n{WIDE_PORTS:,}-port types at the link limit ({os.path.getsize(path) / 1024:.0f} KB document):"
              f" {seconds:.2f} s, peak {peak / 2**20:.1f} MiB (goal 300 MB)")

        parts, per_document = model_costs(modelcost, [largest[shape] for shape, _ in shapes])
        print("\nheap bytes of the model:")
        print(f"  module (no ports, in a graph)         {parts['module']:8.1f}")
        print(f"  input link with a value               {parts['input_link']:8.1f}")
        print(f"  output link                           {parts['output_link']:8.1f}")
        print(f"  input and output link, linked         {parts['linked_pair']:8.1f}")
        print(f"  link of a port never used             {parts['idle_port_link']:8.1f}")
        print(f"  declared port of a composite          {parts['declared_port']:8.1f}")
        for shape, _ in shapes:
            bytes_, modules = per_document[largest[shape]]
            print(f"  per module of {shape} {FLOOR_SIZE:,}".ljust(40) + f"{bytes_ / modules:8.1f}"
                  f"   ({bytes_ / 2**20:.1f} MiB for {modules:,} modules)")


if __name__ == "__main__":
    main()
