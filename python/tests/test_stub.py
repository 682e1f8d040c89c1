"""The .pyi stub that editors and type checkers read names what the module has, with the same
parameters, and everything public has a docstring."""

import ast
import inspect
import re
from pathlib import Path

import pytest

import pelmxml
from pelmxml import _pelmxml

STUB = ast.parse((Path(_pelmxml.__file__).parent / "_pelmxml.pyi").read_text())


def stub_parameters(function):
    args = function.args
    names = [a.arg for a in args.posonlyargs + args.args]
    if args.kwonlyargs:
        names += ["*"] + [a.arg for a in args.kwonlyargs]
    return names


def runtime_parameters(function):
    # pybind11 puts the signature on the docstring's first line: name(a: T, *, b: T = 1) -> R
    first = function.__doc__.splitlines()[0]
    inside = re.match(r"\w+\((.*)\) ->", first).group(1)
    names = []
    for part in re.split(r", (?![^\[]*\])", inside):
        names.append("*" if part == "*" else part.split(":")[0].strip())
    return names


def stub_functions():
    for node in STUB.body:
        if isinstance(node, ast.ClassDef):
            for item in node.body:
                if isinstance(item, ast.FunctionDef) and not item.decorator_list:
                    if not item.name.startswith("__") or item.name == "__init__":
                        yield f"{node.name}.{item.name}", item
        elif isinstance(node, ast.FunctionDef) and not node.decorator_list:
            yield node.name, node


@pytest.mark.parametrize("name, function", list(stub_functions()), ids=lambda v: str(v)[:40])
def test_stub_parameters_match(name, function):
    runtime = _pelmxml
    for part in name.split("."):
        runtime = getattr(runtime, part)
    assert runtime_parameters(runtime) == stub_parameters(function)


def test_stub_names_everything_public():
    stubbed = {node.name for node in STUB.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    public = {name for name in dir(_pelmxml) if not name.startswith("_")}
    assert stubbed == public
    for cls in (pelmxml.PELMXML, pelmxml.Node, pelmxml.TimeZoneInfo):
        stub_class = next(n for n in STUB.body if isinstance(n, ast.ClassDef) and n.name == cls.__name__)
        members = {item.name for item in stub_class.body if isinstance(item, ast.FunctionDef)}
        runtime = {name for name in vars(cls) if not name.startswith("_")}
        assert runtime <= members, cls


def test_a_star_import_keeps_the_built_in_exceptions():
    names = {}
    exec("from pelmxml import *", names)
    shadowing = {"IndexError", "OverflowError", "FileNotFoundError", "PermissionError",
                 "IsADirectoryError"}
    assert shadowing.isdisjoint(names)
    assert "Error" in names and "ConversionError" in names and "FileError" in names


def test_everything_public_has_a_docstring():
    undocumented = []
    for name in [*pelmxml.__all__, "IndexError", "OverflowError", "FileNotFoundError",
                 "PermissionError", "IsADirectoryError"]:
        if name == "__version__":
            continue
        value = getattr(pelmxml, name)
        if not inspect.getdoc(value):
            undocumented.append(name)
        if inspect.isclass(value):
            for member, attribute in vars(value).items():
                documentable = callable(attribute) or isinstance(attribute, property)
                if not member.startswith("_") and documentable and not inspect.getdoc(attribute):
                    undocumented.append(f"{name}.{member}")
    for name in pelmxml.genlib.__all__:
        if not inspect.getdoc(getattr(pelmxml.genlib, name)):
            undocumented.append(f"genlib.{name}")
    assert undocumented == []


def test_signatures_name_python_types():
    # help() shows each signature line; a binding's own type there, such as "handle", tells a
    # reader nothing.
    callables = [v for v in vars(_pelmxml).values() if callable(v) and not inspect.isclass(v)]
    for cls in (pelmxml.PELMXML, pelmxml.Node, pelmxml.TimeZoneInfo):
        callables += [v for name, v in vars(cls).items() if callable(v) and name != "__new__"]
    leaked = [f.__doc__.splitlines()[0] for f in callables
              if f.__doc__ and re.search(r"\bhandle\b", f.__doc__.splitlines()[0])]
    assert leaked == []
