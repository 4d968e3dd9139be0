"""Heights as Dask arrays: every block is evaluated where Dask runs it.

    import orv.dask
    heights = orv.dask.heights(text, origin=(0, 0), extent=100, size=100_000, chunks=4096)
    heights.to_zarr("world.zarr")

The document travels once to each worker as a piece of the graph that every
block depends on; each worker process reads it once and keeps the Terrain.
Every block computes the positions of the whole grid's samples, so that the
array holds the same heights, bit for bit, as one ``Terrain.heights`` call.
"""

import functools

import dask.array
import numpy
from dask.base import tokenize
from dask.highlevelgraph import HighLevelGraph

from ._orv import Terrain


@functools.lru_cache(maxsize=8)
def _terrain(text, type):
    return Terrain(text, type)


def _block(text, type, grid, window, threads):
    origin, extent, size, sampling, params, port = grid
    return _terrain(text, type).heights(
        origin=origin,
        extent=extent,
        size=size,
        sampling=sampling,
        params=params,
        port=port,
        threads=threads,
        window=window,
    )


def _pair(value):
    if isinstance(value, (int, float)):
        return (value, value)
    first, second = value
    return (first, second)


def heights(
    text,
    origin=(0.0, 0.0),
    extent=1.0,
    size=512,
    chunks=512,
    sampling="centers",
    params=None,
    port=None,
    type=None,
    threads=1,
    name=None,
):
    """A dask.array of float32 heights of shape (rows, columns), rows from the
    top, as ``Terrain(text, type).heights(origin, extent, size, ...)`` gives
    them. ``chunks`` is a block's side, or (columns, rows). ``threads`` is
    each block's evaluator threads: 1 leaves the parallelism to Dask.
    ``name`` is the array's key in the graph (default: one made from the
    arguments, so that the same heights are the same key).

    The document is read here once too, so that an unreadable one raises
    orv.DocumentError at once rather than on a worker.
    """
    terrain = _terrain(text, type)
    columns, rows = (int(side) for side in _pair(size))
    chunk_columns, chunk_rows = (int(side) for side in _pair(chunks))
    if columns < 1 or rows < 1 or chunk_columns < 1 or chunk_rows < 1:
        raise ValueError("size and chunks take sides from 1")
    params = dict(params) if params is not None else None
    # The output's components, for the array's shape: one call on a single sample.
    sample = terrain.heights(origin=origin, extent=extent, size=(columns, rows), sampling=sampling,
                             params=params, port=port, threads=1, window=(0, 0, 1, 1))
    components = sample.shape[2:]
    grid = (tuple(_pair(origin)), tuple(_pair(extent)), (columns, rows), sampling, params, port)

    column_chunks = _split(columns, chunk_columns)
    row_chunks = _split(rows, chunk_rows)
    token = tokenize(text, type, grid, chunk_columns, chunk_rows, threads)
    name = name or "orv-heights-" + token
    document = "orv-document-" + tokenize(text)
    layer = {}
    first_row = 0
    for row_index, block_rows in enumerate(row_chunks):
        first_column = 0
        for column_index, block_columns in enumerate(column_chunks):
            window = (first_column, first_row, block_columns, block_rows)
            key = (name, row_index, column_index) + (0,) * len(components)
            layer[key] = (_block, document, type, grid, window, threads)
            first_column += block_columns
        first_row += block_rows
    graph = HighLevelGraph(
        {document: {document: text}, name: layer},
        {document: set(), name: {document}},
    )
    chunks = (row_chunks, column_chunks) + tuple((side,) for side in components)
    return dask.array.Array(graph, name, chunks, dtype=numpy.float32)


def _split(total, chunk):
    sides = [chunk] * (total // chunk)
    if total % chunk:
        sides.append(total % chunk)
    return tuple(sides)
