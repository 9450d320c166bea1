"""The install rule puts the package where Debian's python3 looks for it:
lib/python3/dist-packages under the prefix /usr, lib/python3.X/site-packages
under the user's base (~/.local), lib/python3.X/dist-packages under any
other, and the installed package imports and runs."""

import os
import site
import subprocess
import sys

import pytest

BUILD = os.environ.get("PARTIKUM_BUILD_DIR")
CMAKE = os.environ.get("PARTIKUM_CMAKE", "cmake")


VERSION = f"{sys.version_info[0]}.{sys.version_info[1]}"


@pytest.mark.skipif(not BUILD, reason="needs the build directory")
@pytest.mark.parametrize("prefix, below", [
    ("/usr", "lib/python3/dist-packages"),
    ("/usr/local", f"lib/python{VERSION}/dist-packages"),
    (site.getuserbase(), f"lib/python{VERSION}/site-packages"),  # make install PREFIX=$HOME/.local
])
def test_installed_package_imports(prefix, below, tmp_path):
    env = dict(os.environ, DESTDIR=str(tmp_path))
    subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix, "--component", "python"],
                   env=env, check=True, capture_output=True)
    site = tmp_path / prefix.lstrip("/") / below
    assert (site / "partikum" / "__init__.py").is_file()
    env = dict(os.environ, PYTHONPATH=str(site))
    code = "import partikum; print(partikum.__file__); partikum.Simulation(N=10).run(2)"
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith(str(site))
