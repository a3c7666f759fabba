"""Folders as the program finds them on a computer: a standalone copy, and an installation of Kestrane with its
settings, its Qt version and its entry in the registry store."""

import json
import os
import shutil
from pathlib import Path


def program(root, name):
    """The executable of tool name in root."""
    return Path(root) / "bin" / name


def _copy_program(source, target):
    target.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy2(source, target)
    os.chmod(target, 0o755)


def launcher(root, name):
    """The script in root that starts the tool from root/bin."""
    return Path(root) / f"{name}.sh"


_LAUNCHER = Path(__file__).resolve().parents[2] / "runtime" / "RootLauncher.sh.in"


def _write_launcher(root, name):
    path = launcher(root, name)
    path.write_text(_LAUNCHER.read_text("utf-8").replace("@TOOL_NAME@", name), "utf-8")
    os.chmod(path, 0o755)


def standalone(root, source, name):
    """A standalone copy of the program built at source: root/bin/<name> and its launcher in root."""
    root = Path(root)
    _copy_program(source, program(root, name))
    _write_launcher(root, name)
    return root


def kestrane_settings(folder, lang):
    """Kestrane's settings file in folder, naming its user-interface language."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "Kestrane.json").write_text(json.dumps({"Config": {"Language": lang}}), "utf-8")


def kestrane(root, qt, name, program=None, language=None):
    """An installation of Kestrane built with Qt version qt; with program, the tool runs from its bin folder."""
    root = Path(root)
    bin_dir = root / "bin"
    bin_dir.mkdir(parents=True, exist_ok=True)
    (bin_dir / "Kestrane").write_bytes(b"")
    qt_version_marker(bin_dir, qt)
    if language:
        kestrane_settings(root, language)
    if program:
        _copy_program(program, bin_dir / name)
        _write_launcher(root, name)
    return root


def qt_version_marker(bin_dir, qt):
    """Kestrane's Qt core library, known by its file name alone."""
    (Path(bin_dir) / f"libQt6Core.so.{qt}").write_bytes(b"")


def registry(path, root):
    """A registry store naming root as Kestrane's install folder."""
    data = str(root).encode("utf-16-le").hex()
    value = {"type": "string", "data": data}
    store = {"HKEY_CURRENT_USER": {"keys": {"Software": {"keys": {"Kestrane": {"values": {"InstallPath": value}}}}}}}
    Path(path).write_text(json.dumps(store), "utf-8")
