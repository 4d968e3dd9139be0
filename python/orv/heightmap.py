"""Reading back the heightmaps that ``orv --render`` writes, with their record."""

import json
import math
import os
from dataclasses import dataclass, field
from typing import Optional

import numpy

from ._orv import _read_image


@dataclass
class Heightmap:
    """A heightmap file read back.

    ``heights`` are float32 heights, rows from the top; for 8- and 16-bit
    files mapped from ``stored`` through the record's mapping (``height = low
    + v / maxStored * (high - low)``), for float files the file's own values.
    ``record`` is the JSON record beside the file (FILE.json), or None;
    ``fields`` the text fields of the file's header (PNG, OpenEXR, TIFF).
    """

    heights: numpy.ndarray
    stored: numpy.ndarray
    record: Optional[dict] = None
    fields: dict = field(default_factory=dict)


def _read_record(path):
    try:
        with open(path + ".json", encoding="utf-8") as file:
            return json.load(file)
    except FileNotFoundError:
        return None


def _record_in_fields(fields):
    # The TIFF writer keeps the record's JSON in its ImageDescription.
    description = fields.get("ImageDescription")
    if description:
        try:
            return json.loads(description)
        except ValueError:
            pass
    return None


def _raw_size(path, record, size, word_bytes):
    if size is not None:
        columns, rows = (size, size) if isinstance(size, int) else size
        return int(columns), int(rows)
    if record is not None:
        columns, rows = record["size"]
        return int(columns), int(rows)
    samples = os.path.getsize(path) // word_bytes
    side = math.isqrt(samples)
    if side * side != samples:
        raise ValueError(
            f"{path}: no record {path}.json and not square; give size=(columns, rows)"
        )
    return side, side


def _mapped(stored, record, path):
    if stored.dtype == numpy.float32:
        return stored
    if record is None or "maxStored" not in record.get("mapping", {}):
        raise ValueError(
            f"{path}: its heights need the record's mapping, and {path}.json has none"
        )
    mapping = record["mapping"]
    low, high = float(mapping["low"]), float(mapping["high"])
    scaled = low + stored.astype(numpy.float64) / float(mapping["maxStored"]) * (high - low)
    return scaled.astype(numpy.float32)


def read_heightmap(path, size=None):
    """Reads a heightmap that orv writes: .f32, .r16, .png (16- or 8-bit grey),
    .exr or .tif, with its record (FILE.json beside it) when there is one.

    A raw file (.f32, .r16) takes its size from the record, else from
    ``size`` (columns, rows), else it must be square.
    """
    path = os.fspath(path)
    record = _read_record(path)
    extension = os.path.splitext(path)[1].lower()
    fields = {}
    if extension in (".f32", ".r16"):
        dtype = numpy.dtype("<f4") if extension == ".f32" else numpy.dtype("<u2")
        columns, rows = _raw_size(path, record, size, dtype.itemsize)
        stored = numpy.fromfile(path, dtype=dtype)
        if stored.size != columns * rows:
            raise ValueError(
                f"{path}: {stored.size} samples, not {columns} x {rows}"
            )
        stored = stored.reshape(rows, columns).astype(dtype.newbyteorder("="), copy=False)
    else:
        stored, fields = _read_image(path)
        if record is None:
            record = _record_in_fields(fields)
    heights = _mapped(stored, record, path)
    return Heightmap(heights=heights, stored=stored, record=record, fields=fields)
