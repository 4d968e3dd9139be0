# Heights through Dask on a cluster of worker processes: the same bits as one
# process, in memory and through Zarr.
import numpy
import pytest

import orv
import orv.dask
from conftest import EXAMPLES, SIGNATURE_DOCUMENT

distributed = pytest.importorskip("distributed")
zarr = pytest.importorskip("zarr")


@pytest.fixture(scope="module")
def client(tmp_path_factory):
    folder = tmp_path_factory.mktemp("dask")
    with distributed.LocalCluster(n_workers=3, threads_per_worker=2, processes=True, dashboard_address=None,
                                  local_directory=str(folder)) as cluster:
        with distributed.Client(cluster) as client:
            yield client


GRID = dict(origin=(-7.5, 3), extent=(12, 12), size=4096)


def test_a_cluster_computes_the_heights_of_one_process(client, hills_text, tmp_path):
    heights = orv.dask.heights(hills_text, chunks=512, **GRID)
    assert heights.shape == (4096, 4096) and heights.chunksize == (512, 512) and heights.dtype == numpy.float32
    expected = orv.Terrain(hills_text).heights(**GRID)
    assert client.compute(heights).result().tobytes() == expected.tobytes()
    # Every worker took part.
    assert len(client.has_what()) == 3

    store = tmp_path / "world.zarr"
    heights.to_zarr(str(store))
    assert zarr.open(str(store), mode="r")[:].tobytes() == expected.tobytes()


def test_uneven_chunks_give_the_same_heights(client):
    terrain_text = [p for p in EXAMPLES if p.name == "terrain.orv.json"][0].read_text()
    terrain = orv.Terrain(terrain_text)
    grid = dict(origin=(0, 0), extent=(3, 2), size=(301, 203), sampling="corners")
    for chunks in [(64, 50), 1000]:
        heights = orv.dask.heights(terrain_text, chunks=chunks, **grid)
        assert client.compute(heights).result().tobytes() == terrain.heights(**grid).tobytes()


def test_params_and_vector_outputs_go_to_the_blocks(client):
    grid = dict(origin=(0.5, 0), extent=3, size=(7, 5), params={"gain": 0.7, "offset": (1, 2)})
    expected = orv.Terrain(SIGNATURE_DOCUMENT).heights(port="warp", **grid)
    warp = orv.dask.heights(SIGNATURE_DOCUMENT, chunks=(3, 2), port="warp", **grid)
    assert warp.shape == (5, 7, 2)
    assert client.compute(warp).result().tobytes() == expected.tobytes()
    slope = orv.dask.heights(SIGNATURE_DOCUMENT, chunks=4, port="slope", **grid)
    assert client.compute(slope).result().tobytes() == orv.Terrain(SIGNATURE_DOCUMENT).heights(
        port="slope", **grid).tobytes()


def test_a_document_that_cannot_be_read_raises_at_once():
    with pytest.raises(orv.DocumentError):
        orv.dask.heights("{", size=64, chunks=16)
