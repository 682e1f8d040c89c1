"""What a build could not fill, for finding the typos that leave a message quietly wrong."""

from __future__ import annotations

from typing import NamedTuple


class UnfilledPlaceholder(NamedTuple):
    """A placeholder whose key the last build() did not find in the keyword table.

    A content placeholder ``[Name]`` wrote ``*REMOVE*`` in its place; an attribute placeholder
    ``[Name=]`` wrote nothing and dropped the character before it. A key set to ``"*REMOVE*"``
    on purpose is no such placeholder.
    """

    template_line: int
    """The template line, from 1."""
    template_position: int
    """The position of the placeholder's "[" in that line, from 1."""
    key: str
    """The lookup key, such as ``"Query.ID"``."""
    attribute: bool
    """True for ``[Name=]``: the attribute was dropped."""
