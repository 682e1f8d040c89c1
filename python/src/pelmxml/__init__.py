"""pelmxml: XML messages built from line templates, and read through a node table.

Build a message from a template and a keyword table::

    import pelmxml

    xml = pelmxml.PELMXML()
    xml.set_keyword_value("Query.ID", "Q1")
    xml.build("", ["<JMF [TimeStamp=]>", "  <Query [ID=]/>", "</JMF>"])
    lines = [xml.message_line(n) for n in range(1, xml.message_line_count() + 1)]

and read the reply::

    xml.clear_input()
    for line in reply_lines:
        xml.add_input(line)
    xml.parse()
    node = xml.find_node("*Response", "ID", "R1")
    answer = xml.node_value("*Response", "Type", "unknown")

Failures raise pelmxml.Error, one subclass per kind.
"""

from . import genlib
from ._checks import UnfilledPlaceholder
from ._clock import Clock
from ._errors import ConversionError, Error, ErrorKind, FileError, InvalidArgumentError
# Exported by name but not by a star import (see __all__).
from ._errors import FileNotFoundError as FileNotFoundError
from ._errors import IndexError as IndexError
from ._errors import IsADirectoryError as IsADirectoryError
from ._errors import OverflowError as OverflowError
from ._errors import PermissionError as PermissionError
from ._nodes import NodeTable
from ._pelmxml import PELMXML, Node, TimeZoneInfo, __version__

for _public in (Clock, ConversionError, Error, ErrorKind, FileError, FileNotFoundError, IndexError,
                InvalidArgumentError, IsADirectoryError, OverflowError, PermissionError,
                NodeTable, UnfilledPlaceholder):
    _public.__module__ = __name__
del _public

# The classes named as built-in exceptions are left out, so that a star import does not hide
# those: pelmxml.IndexError catches only the component's own.
__all__ = [
    "PELMXML",
    "Clock",
    "ConversionError",
    "Error",
    "ErrorKind",
    "FileError",
    "InvalidArgumentError",
    "Node",
    "NodeTable",
    "TimeZoneInfo",
    "UnfilledPlaceholder",
    "__version__",
    "genlib",
]
