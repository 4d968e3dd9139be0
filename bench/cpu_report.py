#!/usr/bin/env python3
"""The CPU evaluator's figures in one table per document, and the comparison
with a previous build, run by scripts/benchmark-cpu:

- points per second on one thread and on all, at each SIMD level;
- the operations per point that a call executes, counted instruction by
  instruction (orv_count_instructions) on a 16 x 16 grid, one block, each
  instruction by its vector width: what a virtual machine's hidden counters
  would tell (a 64 x 64 grid counts under 1 % fewer per point);
- the fraction of the processor's peak of separate multiplies and adds
  (orv_vector_peak) that the evaluator's floating-point operations reach; on
  all threads, per second of processor time against the peak's, since other
  work on the machine takes cores from both runs alike;
- the current build against the previous one on the same work, the two
  interleaved, with each ratio beside the goal set for it.
"""

import argparse
import collections
import os
import re
import statistics
import subprocess
import sys

LEVELS = ["avx512", "avx2", "baseline"]
SIDE = 2048
TRACE_SIDE = 16

# (name, document, goal of the ratio on one thread, goal on all threads)
WORKS = [
    ("fbm2, 6 octaves", "bench/fbm6.orv.json", 2.5, 2.0),
    ("terrain.orv.json", "examples/terrain.orv.json", 1.5, 1.5),
]

# Floating-point arithmetic: what the peak kernel does (multiplies and adds)
# and what runs on the same units (divides, square roots, minima and maxima,
# roundings such as floor). Comparisons, blends, logic, moves and integer
# instructions count as vector operations but not here.
FP_ARITHMETIC = re.compile(r"^v?(add|sub|mul|div|min|max|sqrt|round|rndscale|fn?m(add|sub)\d*)(ps|ss)$")
# Instructions of one float rather than a vector of them.
SCALAR = re.compile(r"(ss|sd|si2ssl?q?|si2sdl?q?|ss2si|sd2si)$|^v?u?comis[sd]$|^v?mov[dq]$")
REGISTER = re.compile(r"%(xmm|ymm|zmm|k)(\d+)")
LANES = {"xmm": 4, "ymm": 8, "zmm": 16, "k": 1}
# The block loops: the functions of a block runner's namespace, one per level.
BLOCK_LOOPS = re.compile(r"\borv::cpu::(baseline|avx2|avx512)::")


def run(command, environment=None):
    result = subprocess.run(command, check=True, stdout=subprocess.PIPE, env=environment, text=True)
    return result.stdout


def with_level(level):
    environment = dict(os.environ)
    if level:
        environment["ORV_CPU_LEVEL"] = level
    return environment


def throughput(program, document, threads, level=None):
    """(instruction set, Mpoints/s, cores, Mpoints/s per core) of one process:
    its fastest call, the cores its calls had and their points per second
    per core (all of them together, over their processor time)."""
    instruction_set, speed, cores, mean = run([program, document, str(SIDE), str(threads)], with_level(level)).split()
    return instruction_set, float(speed), float(cores), float(mean) / float(cores)


class Disassembly:
    """Each executed instruction of a program's file: its mnemonic, its
    operands and the function it is in."""

    def __init__(self, program, addresses):
        self.instructions = {}
        if not addresses:
            return
        text = run(["objdump", "-d", "-C", "--no-show-raw-insn", "--start-address=0x%x" % min(addresses),
                    "--stop-address=0x%x" % (max(addresses) + 1), program])
        function = ""
        for line in text.splitlines():
            match = re.match(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
            if match:
                address = int(match.group(1), 16)
                if address in addresses:
                    self.instructions[address] = (match.group(2), match.group(3), function)
                continue
            match = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
            if match:
                function = match.group(1)


def classify(mnemonic, operands):
    """(vector instructions, lane operations, floating-point lane operations)
    that one execution of the instruction counts for."""
    registers = REGISTER.findall(operands)
    if not registers:
        return 0, 0, 0
    # Zeroing a register with itself: done when renaming, no work.
    if re.match(r"^v?p?xor(ps|pd|d|q)?$", mnemonic) and len(set(registers)) == 1 and len(registers) >= 2:
        return 0, 0, 0
    lanes = 1 if SCALAR.search(mnemonic) else max(LANES[kind] for kind, _ in registers)
    return 1, lanes, lanes if FP_ARITHMETIC.match(mnemonic) else 0


def count_operations(tools, program, document, level, scratch):
    """Per point, of one one-thread call on a TRACE_SIDE grid: (instruction
    set, instructions, vector instructions, vector operations, those of the
    block loops, floating-point operations), each instruction of the
    program's own file."""
    trace = os.path.join(scratch, "trace.txt")
    printed = run([os.path.join(tools, "orv_count_instructions"), trace, program, "--trace", document,
                   str(TRACE_SIDE)], with_level(level))
    counts = {}
    with open(trace) as lines:
        for line in lines:
            fields = line.split()
            if fields[0] != "outside":
                counts[int(fields[0], 16)] = int(fields[1])
    disassembly = Disassembly(program, set(counts))
    totals = [0, 0, 0, 0, 0]
    for address, count in counts.items():
        mnemonic, operands, function = disassembly.instructions.get(address, ("?", "", ""))
        vector, lanes, fp = classify(mnemonic, operands)
        totals[0] += count
        totals[1] += vector * count
        totals[2] += lanes * count
        totals[3] += lanes * count if BLOCK_LOOPS.search(function) else 0
        totals[4] += fp * count
    points = TRACE_SIDE * TRACE_SIDE
    return (printed.strip(),) + tuple(total / points for total in totals)


class Peak:
    def __init__(self, one, every, cores):
        self.one = one  # Gops/s on one thread
        self.every = every  # on all threads
        self.cores = cores  # that the run on all had
        self.per_core = every / cores


def peaks(tools, threads):
    """{level: Peak}; none where this processor has no such program (it is
    built for x86-64 only)."""
    found = collections.defaultdict(dict)
    program = os.path.join(tools, "orv_vector_peak")
    if not os.path.exists(program):
        return {}
    for count in (1, threads):
        for line in run([program, str(count)]).splitlines():
            level, _, gops, cores = line.split()
            found[level][count] = (float(gops), float(cores))
    return {level: Peak(values[1][0], values[threads][0], values[threads][1]) for level, values in found.items()}


def median_of(runs):
    return statistics.median(runs) if runs else float("nan")


def level_table(name, document, current, tools, peak, threads, scratch, previous, previous_name):
    print(f"{name}, {SIDE} x {SIDE}, each SIMD level:")
    print(f"  {'':<20}{'Mpoints/s, 1 thread':>20}{f'{threads} threads':>12}{'on cores':>9}"
          f"{'instr.':>9}{'vector':>8}{'vec. ops':>9}{'in loops':>9}{'FP ops':>8}{'of peak, 1 thread':>19}"
          f"{f'{threads} threads':>12}")
    rows = [(level, current, level) for level in LEVELS]
    if previous:
        rows.append((previous_name, previous, None))
    for label, program, level in rows:
        instruction_set, one, _, _ = throughput(program, document, 1, level)
        if level and instruction_set != level:
            continue  # not in this build or not on this processor
        _, every, cores, per_core = throughput(program, document, threads, level)
        try:
            _, instructions, vectors, lanes, loops, fp = count_operations(tools, program, document, level, scratch)
        except (OSError, subprocess.CalledProcessError) as error:
            # Where ptrace is refused (a container's seccomp) or objdump is missing.
            print(f"  (no count of the operations of {label}: {error})")
            instructions = vectors = lanes = loops = fp = float("nan")
        if level is None:
            label = f"{previous_name}, {instruction_set}"
        level_peak = peak.get(instruction_set)
        one_fraction = one * 1e6 * fp / (level_peak.one * 1e9) if level_peak else float("nan")
        every_fraction = per_core * 1e6 * fp / (level_peak.per_core * 1e9) if level_peak else float("nan")
        print(f"  {label:<20}{one:20.1f}{every:12.1f}{cores:9.1f}{instructions:9.1f}{vectors:8.1f}{lanes:9.0f}"
              f"{loops:9.0f}{fp:8.0f}{100 * one_fraction:18.0f}%{100 * every_fraction:11.0f}%")


def comparison(current, previous, previous_name, threads, rounds):
    print(f"Against {previous_name} on the same work, {SIDE} x {SIDE}, each build at its default SIMD level: "
          f"medians of {rounds} rounds in which the two alternate, Mpoints/s (on cores); the ratio of the "
          "points per second, and of the points per second of processor time")
    print(f"  {'':<30}{'current':>16}{'previous':>16}{'ratio':>9}{'goal':>7}{'':<10}{'per core':>9}")
    for name, document, goal_one, goal_all in WORKS:
        for count, goal in ((1, goal_one), (threads, goal_all)):
            speeds = {current: [], previous: []}
            cores = {current: [], previous: []}
            per_cores = {current: [], previous: []}
            sets = {}
            for round_index in range(rounds):
                order = (current, previous) if round_index % 2 == 0 else (previous, current)
                for program in order:
                    sets[program], speed, had, per_core = throughput(program, document, count)
                    speeds[program].append(speed)
                    cores[program].append(had)
                    per_cores[program].append(per_core)
            now, before = median_of(speeds[current]), median_of(speeds[previous])
            ratio = now / before
            per_core = median_of(per_cores[current]) / median_of(per_cores[previous])
            label = f"{name}, {count} thread{'s' if count > 1 else ''}"
            columns = "".join(f"{median_of(speeds[p]):9.1f} ({median_of(cores[p]):4.1f})" for p in (current, previous))
            verdict = "met" if ratio >= goal else "NOT met"
            print(f"  {label:<30}{columns}{ratio:8.3f}x{goal:6.1f}x  {verdict:<8}{per_core:8.3f}x")
    print(f"  (the current build at {sets[current]}, {previous_name} at {sets[previous]})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tools", required=True, help="the current build's bench folder")
    parser.add_argument("--previous", help="the previous build's orv_cpu_throughput")
    parser.add_argument("--previous-name", default="previous")
    parser.add_argument("--scratch", required=True, help="a folder for the traces")
    parser.add_argument("--rounds", type=int, default=5)
    arguments = parser.parse_args()
    for name in ("tools", "previous", "scratch"):
        if getattr(arguments, name):
            setattr(arguments, name, os.path.abspath(getattr(arguments, name)))

    # The documents' paths are the source tree's.
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    current = os.path.join(arguments.tools, "orv_cpu_throughput")
    threads = len(os.sched_getaffinity(0))
    peak = peaks(arguments.tools, threads)
    print(f"Per point: instructions executed (of the program's own file, which holds the evaluator), the vector "
          f"instructions among them, the vector operations (each vector instruction by its lanes, a scalar one as "
          f"one), those in the block loops (the rest fill in the positions and copy the heights out) and the "
          f"floating-point arithmetic among all, counted step by step over one call on a "
          f"{TRACE_SIDE} x {TRACE_SIDE} grid; the floating-point operations per second against the peak of separate "
          f"multiplies and adds at the level's width, on all threads per second of processor time (per core the "
          f"run had) against the peak's. "
          f"The peak, in G operations/s on 1 and {threads} threads (on cores):")
    print("  " + ", ".join(f"{level} {value.one:.0f} and {value.every:.0f} ({value.cores:.1f})"
                           for level, value in peak.items()))
    for name, document, _, _ in WORKS:
        level_table(name, document, current, arguments.tools, peak, threads, arguments.scratch, arguments.previous,
                    arguments.previous_name)
    if arguments.previous:
        comparison(current, arguments.previous, arguments.previous_name, threads, arguments.rounds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
