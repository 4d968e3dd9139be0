#!/usr/bin/python3
"""Points per second of orv.dask on a local cluster against one process.

For 1, 2, 4 and 8 worker processes (one thread each), the best time of a few
runs of a grid large enough that scheduling is a small part, against
Terrain.heights in this process on one thread and on as many threads as the
cluster has workers; then the overhead per chunk: the time of a grid of many
tiny chunks, divided by their count.

Usage: bench/dask_benchmark.py [DOCUMENT]  (default examples/terrain.orv.json;
the module from PYTHONPATH, which scripts/benchmark-dask sets to its build)
"""

import os
import sys
import time

import distributed

import orv
import orv.dask

RUNS = 3
SIZE = 8192
CHUNKS = 1024
WORKERS = (1, 2, 4, 8)


def best(function):
    times = []
    for run in range(RUNS):
        start = time.perf_counter()
        function(run)
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(source, "examples", "terrain.orv.json")
    with open(path, encoding="utf-8") as file:
        text = file.read()
    terrain = orv.Terrain(text)
    points = SIZE * SIZE
    grid = dict(origin=(0, 0), extent=8, size=SIZE)
    one = best(lambda run: terrain.heights(threads=1, **grid))
    print(f"{os.path.basename(path)}, {SIZE} x {SIZE} in {CHUNKS} x {CHUNKS} chunks "
          f"({(SIZE // CHUNKS) ** 2} chunks), {os.cpu_count()} CPUs")
    print(f"one process, 1 thread: {points / one / 1e6:8.1f} M points/s")
    print("workers | cluster M points/s | speed-up | one process, as many threads | overhead per chunk")
    for workers in WORKERS:
        threaded = best(lambda run: terrain.heights(threads=workers, **grid))
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, dashboard_address=None,
                                      local_directory=os.environ.get("TMPDIR", "/tmp")) as cluster, \
                distributed.Client(cluster) as client:
            def total(run, size=SIZE, chunks=CHUNKS):
                # A name per run, so that no run finds another's results; each
                # block reduced where it was made, so that the heights do not travel.
                heights = orv.dask.heights(text, origin=(0, 0), extent=8, size=size, chunks=chunks,
                                           name=f"heights-{size}-{chunks}-{run}")
                return client.compute(heights.sum(dtype="float64")).result()

            total("warm-up")  # the workers read the document
            seconds = best(total)
            per_chunk = best(lambda run: total(run, size=512, chunks=8)) / (512 // 8) ** 2
        print(f"{workers:7} | {points / seconds / 1e6:18.1f} | {one / seconds:8.2f} | "
              f"{points / threaded / 1e6:15.1f} M points/s | {per_chunk * 1e3:8.2f} ms")


if __name__ == "__main__":
    main()
