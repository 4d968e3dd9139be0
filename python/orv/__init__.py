"""Terrain documents compiled to GLSL and evaluated on the CPU, from Python.

    import orv
    terrain = orv.Terrain(open("hills.orv.json").read())
    heights = terrain.heights(origin=(0, 0), extent=4, size=(1024, 512))

``heights`` is a ``numpy.float32`` array of shape (rows, columns), its rows
from the top (the highest y) down, as the files that ``orv --render`` writes.
``terrain.heights(..., gradient=True)`` gives the heights and their exact
gradients, an array of shape (rows, columns, 2), d/dx then d/dy.
``orv.dask`` makes Dask arrays of the same heights, evaluated where Dask runs
their blocks.
"""

from ._orv import (
    CompileResult,
    Diagnostic,
    DocumentError,
    Function,
    Port,
    Terrain,
    TextPosition,
    TypeDescription,
    __version__,
    compile,
    format_diagnostics,
)
from .heightmap import Heightmap, read_heightmap

__all__ = [
    "CompileResult",
    "Diagnostic",
    "DocumentError",
    "Function",
    "Heightmap",
    "Port",
    "Terrain",
    "TextPosition",
    "TypeDescription",
    "__version__",
    "compile",
    "format_diagnostics",
    "read_heightmap",
]
