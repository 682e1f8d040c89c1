"""The node table as a Python sequence."""

from __future__ import annotations

import operator
from collections.abc import Sequence
from typing import TYPE_CHECKING, Iterator, List, Union, overload

if TYPE_CHECKING:
    from ._pelmxml import PELMXML, Node


class NodeTable(Sequence["Node"]):
    """The node table of the last parse, as a read-only sequence of Node records.

    A view of its object: it reads the table as it stands, also after a later parse(). It
    counts from 0 like any sequence, so ``nodes[0]`` is node 1; each record carries the index
    that find_node() and the other queries use.
    """

    __slots__ = ("_xml",)

    def __init__(self, xml: PELMXML) -> None:
        self._xml = xml

    def __len__(self) -> int:
        return self._xml.node_count()

    @overload
    def __getitem__(self, item: int) -> Node: ...

    @overload
    def __getitem__(self, item: slice) -> List[Node]: ...

    def __getitem__(self, item: Union[int, slice]) -> Union[Node, List[Node]]:
        count = len(self)
        if isinstance(item, slice):
            return [self._xml.node(i + 1) for i in range(*item.indices(count))]
        i = operator.index(item)
        if i < 0:
            i += count
        if not 0 <= i < count:
            raise IndexError("node table index out of range")
        return self._xml.node(i + 1)

    # Sequence's own iteration asks for each item by position, which counts the table, checks
    # the index and raises at the end; the count is read at each step all the same, so that the
    # view follows a parse() made meanwhile.
    def __iter__(self) -> Iterator[Node]:
        index = 1
        while index <= self._xml.node_count():
            yield self._xml.node(index)
            index += 1

    def __repr__(self) -> str:
        return f"<pelmxml.NodeTable of {len(self)} nodes>"
