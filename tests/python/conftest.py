import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = sorted((SOURCE / "examples").glob("*.orv.json"))
DOCUMENTS = sorted((SOURCE / "tests" / "data" / "documents").glob("*.orv.json"))


def run_orv(arguments, cwd):
    """The built command's status, standard output and standard error, as bytes."""
    command = os.environ["ORV_COMMAND"]
    done = subprocess.run([command, *arguments], cwd=cwd, capture_output=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


@pytest.fixture
def hills_text():
    return (SOURCE / "examples" / "hills.orv.json").read_text()
