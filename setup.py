"""Builds the Python module partikum for pip (pyproject.toml): the package's
Python files from python/partikum and its compiled core partikum._core from
python/module.cpp with every source of the core layers in src/. The CMake
build (make test, make install, the Debian package) builds the same module
for Debian's python3; this one is for the interpreter that runs pip.

The objects go to build/pip (beside, not into, a CMake build folder); the
compiler runs in parallel (PARTIKUM_BUILD_JOBS, default: the cores).
"""
import glob
import os
import re

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = os.path.dirname(os.path.abspath(__file__))
LAYERS = ("model", "engine", "prepare", "measure", "cycle", "io", "app")
GENERATED = os.path.join("build", "pip", "generated")


def project_version():
    """The version of the one place it is set: project() in CMakeLists.txt."""
    with open(os.path.join(HERE, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"project\(\s*partikum\s+VERSION\s+([0-9.]+)", f.read())
    if not m:
        raise RuntimeError("no project(partikum VERSION ...) in CMakeLists.txt")
    return m.group(1)


def version_header(version):
    """partikum_version.h as CMake's configure_file writes it."""
    major, minor = (version.split(".") + ["0"])[:2]
    with open(os.path.join(HERE, "src", "io", "version.h.in"), encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@PROJECT_VERSION@", version)
    text = text.replace("@PROJECT_VERSION_MAJOR@", major).replace("@PROJECT_VERSION_MINOR@", minor)
    os.makedirs(os.path.join(HERE, GENERATED), exist_ok=True)
    path = os.path.join(HERE, GENERATED, "partikum_version.h")
    old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
    if old != text:  # unchanged: the objects stay up to date
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


VERSION = project_version()
version_header(VERSION)
sources = ["python/module.cpp"]
for layer in LAYERS:
    sources += sorted(glob.glob(os.path.join("src", layer, "*.cpp")))

ParallelCompile("PARTIKUM_BUILD_JOBS", default=0, needs_recompile=None).install()


def uses_openmp():
    """Whether the core's loops use OpenMP threads (then compiled and linked with it)."""
    for path in sources:
        with open(os.path.join(HERE, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        if "#pragma omp" in text or "<omp.h>" in text:
            return True
    return False


OPENMP = ["-fopenmp"] if uses_openmp() else []

setup(
    version=VERSION,
    packages=["partikum"],
    package_dir={"partikum": "python/partikum"},
    ext_modules=[
        Pybind11Extension(
            "partikum._core",
            sources,
            include_dirs=["src", GENERATED],
            cxx_std=17,
            # Debian's interpreter adds -Werror=format-security: the core passes
            # its fixed format tables (ffshort, ...) to snprintf by name; -g0
            # drops the interpreter's -g (no debugger is shipped with a wheel,
            # and the debug information doubles the time of a build from source)
            extra_compile_args=["-O3", "-g0", "-Wall", "-Wextra", "-Wno-format-security"] + OPENMP,
            extra_link_args=OPENMP,
        )
    ],
    cmdclass={"build_ext": build_ext},
    options={"build": {"build_base": os.path.join("build", "pip")}, "egg_info": {"egg_base": os.path.join("build", "pip")}},
    zip_safe=False,
)
