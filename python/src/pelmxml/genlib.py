"""The general procedures of the component: delimited pieces, quoting and the time stamp.

A piece string is a text divided by a delimiter, pieces numbered from 1, such as the element
path ``"JMF.Response.Item"`` with ``"."`` or a keyword list ``"left|right"`` with ``"|"``.
"""

from ._pelmxml import get_piece, piece_count, quoted, remove_piece, set_piece, zoned_time_stamp

__all__ = ["get_piece", "piece_count", "quoted", "remove_piece", "set_piece", "zoned_time_stamp"]
