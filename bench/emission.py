#!/usr/bin/env python3
"""Compares the two emissions on the benchmark's `nested` shape.

For the nested documents of 10,000 and 100,000 modules (bench/benchmark.py
makes them), prints per emission: orv's best time and peak memory, the
shader's size, and the best time and peak memory of glslangValidator reading
the shader as a GLSL 3.30 fragment shader. Then the hostile chains: 40 levels
of types that each use the next twice, and 100,000 types that each use the
next once, compiled with --emit functions.

Usage: bench/emission.py [path/to/orv]   (default: build/app/orv)
Needs GNU time (/usr/bin/time) and glslangValidator; scripts/benchmark-emission
installs them, builds and runs this.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchmark import measured, nested_document, write_document  # noqa: E402

SIZES = (10_000, 100_000)
RUNS = 3
EMISSIONS = ("inline", "functions")


def best_of(command, runs=RUNS, stdout_path=None):
    """Best time and largest peak of `runs` runs, which must succeed."""
    best, peak = None, 0
    for _ in range(runs):
        with open(stdout_path or os.devnull, "wb") as out:
            status, elapsed, resident = measured(command, out)
        if status != 0:
            sys.exit(f"{' '.join(command)} failed with status {status}")
        best = elapsed if best is None else min(best, elapsed)
        peak = max(peak, resident)
    return best, peak


def fragment_shader(shader_path, frag_path, function_name):
    """The shader as glslang reads it: a version line, the text and a main."""
    with open(shader_path) as shader, open(frag_path, "w") as frag:
        frag.write("#version 330 core\n")
        frag.write(shader.read())
        frag.write("out vec4 orv_id_fragColor;\nvoid main() { float orv_id_height; " + function_name +
                   "(gl_FragCoord.xy, orv_id_height); orv_id_fragColor = vec4(orv_id_height); }\n")


def type_chain(count, uses):
    """Types t0 .. t{count-1}: each uses the next `uses` times; the last is noise."""
    types = []
    for index in range(count):
        if index + 1 == count:
            modules = [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.p"}}]
            source = "n.result"
        else:
            modules = [{"name": f"m{use}", "type": f"t{index + 1}", "inputs": {"p": "inputs.p"}}
                       for use in range(uses)]
            modules.append({"name": "s", "type": "add1",
                            "inputs": {"lhs": "m0.h", "rhs": f"m{uses - 1}.h"}})
            source = "s.result"
        types.append({"name": f"t{index}", "inputs": [{"name": "p", "type": "2f"}],
                      "outputs": [{"name": "h", "source": source}], "modules": modules})
    return {"moduleTypes": types}


def main():
    orv = sys.argv[1] if len(sys.argv) > 1 else "build/app/orv"
    with tempfile.TemporaryDirectory() as directory:
        print(f"nested shape, best of {RUNS}; glslang reads the shader as a #version 330 core fragment shader")
        print(f"{'modules':>9} {'emit':10} {'orv':>8} {'orv peak':>10} {'shader':>11} {'glslang':>9} "
              f"{'glslang peak':>13}")
        for count in SIZES:
            document = write_document(directory, f"nested{count}.orv.json", nested_document(count))
            for emit in EMISSIONS:
                shader = os.path.join(directory, f"nested{count}.{emit}.glsl")
                seconds, peak = best_of([orv, "--emit", emit, "-o", shader, document])
                frag = shader + ".frag"
                fragment_shader(shader, frag, "terrain")
                glslang_seconds, glslang_peak = best_of(["glslangValidator", frag])
                print(f"{count:9,} {emit:10} {seconds:7.3f}s {peak / 2**20:6.1f} MiB"
                      f" {os.path.getsize(shader) / 2**20:7.2f} MiB {glslang_seconds:8.2f}s"
                      f" {glslang_peak / 2**20:8.1f} MiB")
                os.remove(shader)
                os.remove(frag)

        print("\nhostile chains with --emit functions (one run):")
        for label, count, uses in (("40 levels, each type using the next twice", 41, 2),
                                   ("100,000 types, each using the next once", 100_000, 1)):
            document = write_document(directory, f"chain{count}.orv.json", type_chain(count, uses))
            shader = os.path.join(directory, "chain.glsl")
            with open(os.devnull, "wb") as out:
                status, seconds, peak = measured([orv, "--emit", "functions", "-o", shader, document], out)
            size = os.path.getsize(shader) if status == 0 else 0
            outcome = f"{size / 2**10:.0f} KiB shader" if status == 0 else f"refused (status {status})"
            print(f"  {label}: {seconds:.2f} s, peak {peak / 2**20:.1f} MiB, {outcome}")
            if status == 0:
                frag = shader + ".frag"
                fragment_shader(shader, frag, "t0")
                with open(os.devnull, "wb") as out:
                    glslang_status, glslang_seconds, _ = measured(["glslangValidator", frag], out)
                print(f"    glslangValidator: status {glslang_status}, {glslang_seconds:.2f} s")
                os.remove(frag)
                os.remove(shader)


if __name__ == "__main__":
    main()
