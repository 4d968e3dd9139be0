# The module against the command line: the same shaders and messages, the same
# heights byte for byte; errors as exceptions; the GIL released while heights
# are computed; heightmaps read back with their records.
import threading
import time

import numpy
import pytest

import orv
from conftest import DOCUMENTS, EXAMPLES, SIGNATURE_DOCUMENT, run_orv


@pytest.mark.parametrize("path", EXAMPLES + DOCUMENTS, ids=lambda path: path.name)
def test_compile_gives_the_command_lines_shader_and_messages(path):
    status, out, err = run_orv(["--target", "glsl450", path.name], cwd=path.parent)
    result = orv.compile(path.read_bytes().decode("utf-8", "surrogateescape"), target="glsl450",
                         document_name=path.name)
    assert orv.format_diagnostics(result.diagnostics, path.name).encode() == err
    if status == 0:
        assert result.shader.encode() == out
    else:
        assert result.shader is None


@pytest.mark.parametrize("options, arguments", [
    ({"target": "es300", "emit": "functions", "prefix": "t_", "name": "terrainHeight"},
     ["--target", "es300", "--emit", "functions", "--prefix", "t_", "--name", "terrainHeight"]),
    ({"library": "omit", "version_line": False, "target": "glsl330"},
     ["--library", "omit", "--no-version", "--target", "glsl330"]),
    ({"signature": "full", "type": "hills"}, ["--signature", "full", "--type", "hills"]),
    ({"target": "hlsl"}, ["--target", "hlsl"]),
    ({"target": "wgsl", "prefix": "w_"}, ["--target", "wgsl", "--prefix", "w_"]),
    ({"target": "msl"}, ["--target", "msl"]),
    ({"target": "spirv"}, ["--target", "spirv"]),
])
def test_compile_takes_the_command_lines_options(options, arguments):
    path = [p for p in EXAMPLES if p.name == "terrain.orv.json"][0]
    status, out, err = run_orv([*arguments, path.name], cwd=path.parent)
    result = orv.compile(path.read_text(), document_name=path.name, **options)
    assert orv.format_diagnostics(result.diagnostics, path.name).encode() == err
    # The spirv target's module comes as bytes, the texts as str.
    shader = result.shader or ""
    assert (shader if isinstance(shader, bytes) else shader.encode()) == out
    if status == 0:
        assert result.function.name == result.function_name
        assert result.function.defined_names[-1] == result.function_name


def test_diagnostics_carry_their_place():
    syntax = orv.compile('{"modules": [\n  {"name": 1,}]}').diagnostics[0]
    assert (syntax.severity, syntax.line, syntax.column, syntax.pointer) == ("error", 2, 14, None)
    warning = orv.compile(DOCUMENTS[0].parent.joinpath("two_outputs.orv.json").read_text()).diagnostics[0]
    assert (warning.severity, warning.pointer, warning.line) == ("warning", "/moduleTypes/0/outputs/1", None)
    with pytest.raises(ValueError, match="No target named \"gles\""):
        orv.compile("{}", target="gles")


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda path: path.name)
def test_heights_are_the_command_lines_render(path, tmp_path):
    out = tmp_path / "h.f32"
    status, _, err = run_orv(["--render", str(out), "--device", "cpu", path.name], cwd=path.parent)
    assert status == 0, err
    heights = orv.Terrain(path.read_text()).heights()
    assert heights.shape == (512, 512) and heights.dtype == numpy.float32
    assert heights.tobytes() == out.read_bytes()


@pytest.mark.parametrize("grid, arguments", [
    (dict(origin=(-3.25, 5), extent=(7, 2), size=(300, 170), sampling="corners"),
     ["--origin", "-3.25", "5", "--extent", "7", "2", "--size", "300", "170", "--sampling", "corners"]),
    (dict(origin=(1000.5, -20), extent=0.01, size=(1, 3)),
     ["--origin", "1000.5", "-20", "--extent", "0.01", "--size", "1", "3"]),
])
def test_heights_take_the_command_lines_grid(grid, arguments, tmp_path):
    path = [p for p in EXAMPLES if p.name == "warp.orv.json"][0]
    out = tmp_path / "h.f32"
    status, _, err = run_orv(["--render", str(out), "--device", "cpu", *arguments, path.name], cwd=path.parent)
    assert status == 0, err
    heights = orv.Terrain(path.read_text()).heights(**grid)
    assert heights.shape == (grid["size"][1], grid["size"][0])
    assert heights.tobytes() == out.read_bytes()


def test_heights_are_zero_copy_and_windows_are_parts_of_the_grid(hills_text):
    terrain = orv.Terrain(hills_text)
    whole = terrain.heights(origin=(2, -1), extent=3, size=(97, 61), threads=3)
    assert whole.flags["C_CONTIGUOUS"] and not whole.flags["OWNDATA"]
    part = terrain.heights(origin=(2, -1), extent=3, size=(97, 61), window=(10, 7, 40, 30), threads=1)
    assert part.tobytes() == whole[7:37, 10:50].tobytes()
    points = numpy.array([[2.5, 0.25], [4.0, 1.5]], dtype=numpy.float64)
    expected = terrain.heights(origin=(2.5, 0.25), extent=1e-9, size=1, sampling="corners")
    assert terrain.heights_at(points)[0] == expected[0, 0]


def test_errors_raise_with_the_diagnostics(hills_text):
    with pytest.raises(orv.DocumentError) as raised:
        orv.Terrain('{"modules": [{"name": "a", "type": "fbmm"}]}')
    texts = [d.text for d in raised.value.diagnostics]
    assert texts and all(text in str(raised.value) for text in (t.strip() for t in texts))
    with pytest.raises(orv.DocumentError, match="nothere"):
        orv.Terrain(hills_text, type="nothere")
    with pytest.raises(orv.DocumentError) as raised:
        orv.Terrain("{", document_name="world.json")
    assert orv.format_diagnostics(raised.value.diagnostics, "world.json").endswith(
        "Error: Couldn't parse document: world.json\n")
    assert raised.value.diagnostics[0].line == 1
    terrain = orv.Terrain(hills_text)
    for bad in [dict(size=0), dict(extent=0), dict(extent=(1, float("inf"))), dict(origin=(float("nan"), 0)),
                dict(sampling="edges"), dict(window=(0, 0, 600, 1)), dict(threads=-1),
                dict(params={"nosuchinput": 1.0}), dict(port="nosuchoutput")]:
        with pytest.raises(ValueError):
            terrain.heights(**bad)
    with pytest.raises(ValueError):
        terrain.heights_at(numpy.zeros((4, 3)))
    with pytest.raises((ValueError, MemoryError)):
        terrain.heights(size=(1 << 40, 1 << 40))


def test_the_gil_is_released_while_heights_are_computed():
    path = [p for p in EXAMPLES if p.name == "terrain.orv.json"][0]
    terrain = orv.Terrain(path.read_text())
    worker = threading.Thread(target=lambda: terrain.heights(size=(2048, 2048), threads=1))
    # The main thread wakes from its short sleeps only when it gets the GIL:
    # while the evaluator holds it, not once; while the evaluator runs without
    # it, every millisecond or so. A count, not a time, so that a busy machine
    # slows both sides alike.
    wakeups = 0
    worker.start()
    while worker.is_alive():
        time.sleep(0.001)
        wakeups += 1
    worker.join()
    assert wakeups >= 20, wakeups


@pytest.mark.parametrize("name, arguments", [
    ("h.f32", []),
    ("h.r16", []),
    ("h.png", ["--heightmap"]),
    ("h.png", ["--gray"]),
    ("h.exr", []),
    ("h.tif", []),
    ("h.tif", ["--heightmap"]),
])
def test_read_heightmap_reads_what_orv_writes(name, arguments, tmp_path):
    path = [p for p in EXAMPLES if p.name == "island.orv.json"][0]
    out = tmp_path / name
    grid = ["--size", "40", "24", "--origin", "-1", "2", "--extent", "3", "2"]
    status, _, err = run_orv(["--render", str(out), "--device", "cpu", *grid, *arguments, path.name],
                             cwd=path.parent)
    assert status == 0, err
    heightmap = orv.read_heightmap(out)
    assert heightmap.heights.shape == (24, 40) and heightmap.heights.dtype == numpy.float32
    assert heightmap.record["size"] == [40, 24] and heightmap.record["origin"] == [-1, 2]
    exact = orv.Terrain(path.read_text()).heights(origin=(-1, 2), extent=(3, 2), size=(40, 24))
    mapping = heightmap.record["mapping"]
    if "maxStored" in mapping:
        step = (mapping["high"] - mapping["low"]) / mapping["maxStored"]
        assert numpy.max(numpy.abs(heightmap.heights - exact)) <= step
    else:
        assert heightmap.heights.tobytes() == exact.tobytes()
    if name.endswith((".png", ".exr")):
        assert heightmap.fields["orv:size"] == "40 24"


def test_read_heightmap_refuses_what_it_cannot_read(tmp_path):
    relief = tmp_path / "relief.png"
    path = [p for p in EXAMPLES if p.name == "island.orv.json"][0]
    assert run_orv(["--render", str(relief), "--size", "8", "--device", "cpu", path.name], cwd=path.parent)[0] == 0
    with pytest.raises(RuntimeError, match="not a grey heightmap"):
        orv.read_heightmap(relief)
    (tmp_path / "junk.exr").write_bytes(b"not an exr")
    (tmp_path / "junk.tif").write_bytes(b"II*\0 junk")
    for junk in ["junk.exr", "junk.tif", "missing.png"]:
        with pytest.raises(RuntimeError, match="Cannot read"):
            orv.read_heightmap(tmp_path / junk)
    (tmp_path / "odd.f32").write_bytes(bytes(12))
    with pytest.raises(ValueError, match="not square"):
        orv.read_heightmap(tmp_path / "odd.f32")
    assert orv.read_heightmap(tmp_path / "odd.f32", size=(3, 1)).heights.shape == (1, 3)


@pytest.mark.parametrize("port", ["height", "slope"])
def test_params_and_port_are_the_command_lines(port, tmp_path):
    document = tmp_path / "signature.orv.json"
    document.write_text(SIGNATURE_DOCUMENT)
    out = tmp_path / "h.f32"
    status, _, err = run_orv(["--render", str(out), "--device", "cpu", "--size", "64", "48", "--signature", "full",
                              "--param", "gain=0.3", "--param", "offset=1.5,-2", "--port", port, document.name],
                             cwd=tmp_path)
    assert status == 0, err
    heights = orv.Terrain(SIGNATURE_DOCUMENT).heights(size=(64, 48), params={"gain": 0.3, "offset": (1.5, -2)},
                                                      port=port)
    assert heights.tobytes() == out.read_bytes()


def test_a_vector_output_has_its_components_last():
    grid = dict(origin=(0.25, -1), extent=(2, 3), size=(5, 4))
    warp = orv.Terrain(SIGNATURE_DOCUMENT).heights(params={"offset": [10, 20]}, port="warp", **grid)
    assert warp.shape == (4, 5, 2)
    x = (0.25 + 2 * (numpy.arange(5) + 0.5) / 5).astype(numpy.float32)
    y = (-1 + 3 * (numpy.arange(4) + 0.5) / 4).astype(numpy.float32)[::-1]  # the top row first
    assert numpy.array_equal(warp[:, :, 0], numpy.broadcast_to(x + numpy.float32(10), (4, 5)))
    assert numpy.array_equal(warp[:, :, 1], numpy.broadcast_to((y + numpy.float32(20))[:, None], (4, 5)))
    with pytest.raises(ValueError, match="takes 2 number"):
        orv.Terrain(SIGNATURE_DOCUMENT).heights(params={"offset": 1.0})


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda path: path.name)
def test_gradients_are_the_command_lines_slope(path, tmp_path):
    # The heights beside the gradients are the plain heights, bit for bit;
    # the gradients give the command line's slope, which the C++ evaluator's
    # gradients make by the same double arithmetic.
    out = tmp_path / "s.f32"
    grid = ["--origin", "-3", "1.5", "--extent", "5", "--size", "96", "64"]
    status, _, err = run_orv(["--render", str(out), "--slope", "--no-metadata", *grid, path.name], cwd=path.parent)
    assert status == 0, err
    terrain = orv.Terrain(path.read_text())
    heights, gradients = terrain.heights(origin=(-3, 1.5), extent=5, size=(96, 64), gradient=True)
    assert gradients.shape == (64, 96, 2) and gradients.dtype == numpy.float32
    assert gradients.flags["C_CONTIGUOUS"] and not gradients.flags["OWNDATA"]
    assert heights.tobytes() == terrain.heights(origin=(-3, 1.5), extent=5, size=(96, 64)).tobytes()
    steepness = numpy.hypot(gradients[:, :, 0].astype(numpy.float64), gradients[:, :, 1].astype(numpy.float64))
    slope = (numpy.arctan(steepness) * 57.29577951308232).astype(numpy.float32)
    assert slope.tobytes() == out.read_bytes()


def test_gradients_at_points_are_the_grids_and_follow_the_heights(hills_text):
    terrain = orv.Terrain(hills_text)
    grid = dict(origin=(0.5, -2), extent=0.5, size=257, sampling="corners")
    heights, gradients = terrain.heights(**grid, gradient=True, threads=3)
    # The same positions as a list: the same numbers.
    x = numpy.float32(0.5) + numpy.float32(0.5) * numpy.arange(257, dtype=numpy.float64) / 256
    y = (-2 + 0.5 * numpy.arange(257, dtype=numpy.float64) / 256)[::-1]
    points = numpy.stack(numpy.broadcast_arrays(x[None, :], y[:, None]), axis=-1).reshape(-1, 2)
    at_heights, at_gradients = terrain.heights_at(points.astype(numpy.float32), gradient=True)
    assert at_gradients.shape == (257 * 257, 2)
    assert at_heights.tobytes() == heights.tobytes() and at_gradients.tobytes() == gradients.tobytes()
    # Central differences of the heights, the grid's spacing apart: within 1 %
    # of the gradient's range nearly everywhere.
    spacing = 0.5 / 256
    dx = (heights[1:-1, 2:].astype(numpy.float64) - heights[1:-1, :-2]) / (2 * spacing)
    dy = (heights[:-2, 1:-1].astype(numpy.float64) - heights[2:, 1:-1]) / (2 * spacing)
    inner = gradients[1:-1, 1:-1]
    tolerance = 0.01 * (inner.max() - inner.min())
    close = (numpy.abs(dx - inner[:, :, 0]) <= tolerance) & (numpy.abs(dy - inner[:, :, 1]) <= tolerance)
    assert close.mean() >= 0.99, close.mean()


def test_gradients_with_params_are_the_command_lines_slope(tmp_path):
    # The heights beside them are those of the same params, bit for bit, and
    # the slope of the command line's --param is made of them.
    document = tmp_path / "signature.orv.json"
    document.write_text(SIGNATURE_DOCUMENT)
    out = tmp_path / "s.f32"
    status, _, err = run_orv(["--render", str(out), "--slope", "--no-metadata", "--size", "64", "48", "--signature",
                              "full", "--param", "gain=0.3", "--param", "offset=1.5,-2", document.name], cwd=tmp_path)
    assert status == 0, err
    terrain = orv.Terrain(SIGNATURE_DOCUMENT)
    params = {"gain": 0.3, "offset": (1.5, -2)}
    heights, gradients = terrain.heights(size=(64, 48), params=params, gradient=True)
    assert heights.tobytes() == terrain.heights(size=(64, 48), params=params).tobytes()
    steepness = numpy.hypot(gradients[:, :, 0].astype(numpy.float64), gradients[:, :, 1].astype(numpy.float64))
    slope = (numpy.arctan(steepness) * 57.29577951308232).astype(numpy.float32)
    assert slope.tobytes() == out.read_bytes()
    # No params, or none set, are the plain gradient's; the params change it.
    plain = terrain.heights(size=(64, 48), gradient=True)
    assert terrain.heights(size=(64, 48), params={}, gradient=True)[1].tobytes() == plain[1].tobytes()
    assert gradients.tobytes() != plain[1].tobytes()


def test_gradients_refuse_a_port_and_name_what_they_hold(hills_text):
    with pytest.raises(ValueError, match="takes no port"):
        orv.Terrain(SIGNATURE_DOCUMENT).heights(port="slope", gradient=True)
    with pytest.raises(ValueError, match="No input named"):
        orv.Terrain(SIGNATURE_DOCUMENT).heights(params={"lacunarity": 0.3}, gradient=True)
    assert orv.Terrain(hills_text).gradient_held_inputs == []
    held = orv.Terrain("""{"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "n.result"}],
        "modules": [{"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
                    {"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos", "seed": "d.x"}}]}]}""")
    assert len(held.gradient_held_inputs) == 1 and "seed" in held.gradient_held_inputs[0]


def test_the_gil_is_released_while_gradients_are_computed():
    path = [p for p in EXAMPLES if p.name == "terrain.orv.json"][0]
    terrain = orv.Terrain(path.read_text())
    worker = threading.Thread(target=lambda: terrain.heights(size=(2048, 2048), threads=1, gradient=True))
    wakeups = 0
    worker.start()
    while worker.is_alive():
        time.sleep(0.001)
        wakeups += 1
    worker.join()
    assert wakeups >= 20, wakeups
