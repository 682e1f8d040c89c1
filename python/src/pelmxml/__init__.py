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
from ._clock import Clock
from ._errors import ConversionError, Error, ErrorKind, InvalidArgumentError
# Exported by name but not by a star import (see __all__).
from ._errors import IndexError as IndexError
from ._errors import OverflowError as OverflowError
from ._nodes import NodeTable
from ._pelmxml import PELMXML, Node, TimeZoneInfo, __version__

for _public in (Clock, ConversionError, Error, ErrorKind, IndexError, InvalidArgumentError,
                OverflowError, NodeTable):
    _public.__module__ = __name__
del _public

# IndexError and OverflowError are left out, so that a star import does not hide the built-in
# exceptions of the same names: pelmxml.IndexError catches only the component's own.
__all__ = [
    "PELMXML",
    "Clock",
    "ConversionError",
    "Error",
    "ErrorKind",
    "InvalidArgumentError",
    "Node",
    "NodeTable",
    "TimeZoneInfo",
    "__version__",
    "genlib",
]
