"""What the tests of the house checks share: the tree under test, a run of a check on a folder, and planted trees."""
import os
import subprocess
import sys
import tempfile

# The repository the tests were started for (the first argument, as CMake passes it), else the one they lie in.
ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))


def runner(check):
    """A function that runs scripts/<check> on a folder and returns its completed process."""
    script = os.path.join(ROOT, "scripts", check)
    return lambda root: subprocess.run([sys.executable, script, root], capture_output=True, text=True)


def plant(files):
    """A temporary tree of the given {path: text}."""
    tmp = tempfile.TemporaryDirectory()
    for path, text in files.items():
        full = os.path.join(tmp.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return tmp
