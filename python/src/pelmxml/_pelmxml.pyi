"""Types of the compiled part of pelmxml; help() on the objects gives their full documentation."""

import datetime
import os
from typing import Dict, List, Optional, Sequence, Tuple, Union, overload

from ._checks import UnfilledPlaceholder
from ._clock import Clock
from ._nodes import NodeTable

__version__: str

_ReadableBuffer = Union[bytes, bytearray, memoryview]

class TimeZoneInfo:
    """The platform's time-zone answer: answer code and biases in minutes (UTC = local + bias)."""

    def __init__(
        self, answer: int, bias: int, standard_bias: int = 0, daylight_bias: int = 0
    ) -> None: ...
    @property
    def answer(self) -> int:
        """1 standard time, 2 daylight time, 0 a zone without daylight saving time."""
    @property
    def bias(self) -> int:
        """Minutes from local time to UTC."""
    @property
    def standard_bias(self) -> int:
        """Minutes added to bias in standard time."""
    @property
    def daylight_bias(self) -> int:
        """Minutes added to bias in daylight time."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class Node:
    """One record of the node table: an element, or a comment or other "<!" tag."""

    @property
    def index(self) -> int:
        """The node's index in the table, from 1: the number the queries take and give."""
    @property
    def path(self) -> str:
        """The dotted element path, such as 'JMF.Response'; a comment ends in '*CMT*'."""
    @property
    def marker(self) -> str:
        """'<*' when attributes may follow the name, '<>' when none can, '' for a comment."""
    @property
    def level(self) -> int:
        """The depth, 1 for the outermost."""
    @property
    def last_node(self) -> int:
        """The index of the last node inside this one (its own when none is); 0 while unclosed."""
    @property
    def begin_line(self) -> int:
        """The input line of the node's '<', from 1."""
    @property
    def begin_position(self) -> int:
        """The position of the '<' in its line, from 1."""
    @property
    def end_line(self) -> int:
        """The input line of the '>' that closed the node; begin_line while unclosed."""
    @property
    def end_position(self) -> int:
        """The position of that '>' in its line; begin_position while unclosed."""
    @property
    def attributes(self) -> Dict[str, str]:
        """The attributes, name to value in the order of the tag, as read when the record was made."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class PELMXML:
    """One component object: a keyword table and the message built from templates, and a
    received message with the node table that parse() builds from it."""

    def __init__(self, clock: Optional[Clock] = None) -> None: ...

    # Building
    def set_keyword_value(self, key: str, value: str) -> None:
        """Stores a keyword value for templates (SetKeywordValue)."""
    def clear_keyword_table(self) -> None:
        """Removes every keyword (ClearKeywordTable)."""
    def build(self, action: str, template: Sequence[str], *, retain_format: bool = False) -> None:
        """Expands a template into the message (Build)."""
    def clear_output(self) -> None:
        """Empties the message: header, body and footer (ClearOutput)."""
    def message_line_count(self) -> int:
        """The number of lines of the built message (MessageLineCount)."""
    def message_line(self, line: int) -> str:
        """Line `line` of the built message, from 1, ending in CR LF (MessageLine)."""
    def message_bytes(self) -> bytes:
        """The whole built message as UTF-8 bytes, every line ending in CR LF (MessageBytes)."""
    def message_text(self) -> str:
        """The whole built message as one str, every line ending in CR LF (MessageText)."""
    def unfilled_placeholders(self) -> List[UnfilledPlaceholder]:
        """The placeholders of the last build() whose keys were not set, in order."""
    def unused_keywords(self) -> List[str]:
        """The keys no placeholder has read since they were last set; not JMF.TimeStamp."""

    # Reading
    def add_input(self, line: str) -> None:
        """Appends one line of a received message, stored exactly as given (AddInput)."""
    def add_input_bytes(self, data: _ReadableBuffer) -> None:
        """Appends a whole received message given as bytes (AddInputBytes); releases the GIL.

        The encoding: a byte order mark, else the XML declaration, else UTF-8."""
    def add_input_file(self, path: Union[str, os.PathLike[str]]) -> None:
        """Appends the message the file at `path` holds, as add_input_bytes would (AddInputFile)."""
    def clear_input(self) -> None:
        """Removes the received lines (ClearInput)."""
    def parse(self) -> None:
        """Builds the node table from the received lines (Parse); releases the GIL."""
    def find_node(
        self,
        element: str,
        attribute: str = "",
        value: str = "",
        *,
        nth: int = 1,
        begin: int = 0,
        end: int = 0,
    ) -> int:
        """The index of the node found, or 0 (GetNodePointer)."""
    def node_value(
        self,
        element: str,
        attribute: str,
        default: str = "",
        *,
        nth: int = 1,
        begin: int = 0,
        end: int = 0,
    ) -> str:
        """The value of an attribute of the node found, or `default` (NodeValue)."""
    def attribute_names(
        self, element: str, attribute: str = "", *, nth: int = 1, begin: int = 0, end: int = 0
    ) -> List[str]:
        """The names of the attributes of the node found, in order (AttributeNames)."""
    def node_range(self, node: int) -> Tuple[int, int]:
        """The node range (begin, end) of a node and everything inside it (GetNodeBegEnd)."""
    def node_text(self, node: int) -> str:
        """The element text of node `node`: the character data directly inside it (NodeText)."""
    def attributes(self, node: int) -> Dict[str, str]:
        """The attributes of node `node`, name to value in the order of the tag (NodeAttributes)."""
    def node_count(self) -> int:
        """The number of nodes in the table of the last parse()."""
    def node(self, index: int) -> Node:
        """The record of node `index` (1 to node_count())."""
    @property
    def nodes(self) -> NodeTable:
        """The node table as a read-only sequence of Node records; nodes[0] is node 1."""

def piece_count(text: str, delimiter: str) -> int:
    """The number of pieces of `text` divided at `delimiter` (PieceCount)."""

def get_piece(text: str, delimiter: str, piece: int) -> str:
    """Piece number `piece` of `text`, from 1 (GetPiece)."""

def set_piece(text: str, delimiter: str, piece: int, new_piece: str) -> str:
    """`text` with piece number `piece` replaced by `new_piece` (SetPiece)."""

def remove_piece(text: str, delimiter: str, piece: int) -> str:
    """`text` without piece number `piece` and its delimiter (RemovePiece)."""

def quoted(text: str) -> str:
    """`text` between double quotes (Quoted)."""

@overload
def zoned_time_stamp(
    date: datetime.datetime,
    date_format: None = None,
    zone_format: Optional[str] = None,
    *,
    zone: Optional[TimeZoneInfo] = None,
) -> datetime.datetime: ...
@overload
def zoned_time_stamp(
    date: datetime.datetime,
    date_format: str,
    zone_format: Optional[str] = None,
    *,
    zone: Optional[TimeZoneInfo] = None,
) -> str: ...
