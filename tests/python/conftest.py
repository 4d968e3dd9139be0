import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = sorted((SOURCE / "examples").glob("*.orv.json"))
DOCUMENTS = sorted((SOURCE / "tests" / "data" / "documents").glob("*.orv.json"))


# A type with inputs beyond the position (a float, a vector) and outputs
# beyond the height (a float, a vector).
SIGNATURE_DOCUMENT = """{"moduleTypes": [
  {"name": "terrain",
   "inputs": [{"name": "pos", "type": "2f"}, {"name": "gain", "type": "1f"}, {"name": "offset", "type": "2f"}],
   "outputs": [{"name": "height", "source": "n.result"}, {"name": "slope", "source": "m.result"},
               {"name": "warp", "source": "moved.result"}],
   "modules": [
     {"name": "moved", "type": "add2", "inputs": {"lhs": "inputs.pos", "rhs": "inputs.offset"}},
     {"name": "n", "type": "fbm2", "inputs": {"pos": "moved.result", "octaves": 4, "gain": "inputs.gain"}},
     {"name": "k", "type": "noise2", "inputs": {"pos": "moved.result"}},
     {"name": "m", "type": "mul1", "inputs": {"lhs": "k.result", "rhs": "inputs.gain"}}
   ]}
]}
"""


def run_orv(arguments, cwd):
    """The built command's status, standard output and standard error, as bytes."""
    command = os.environ["ORV_COMMAND"]
    done = subprocess.run([command, *arguments], cwd=cwd, capture_output=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


@pytest.fixture
def hills_text():
    return (SOURCE / "examples" / "hills.orv.json").read_text()
