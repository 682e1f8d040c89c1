"""The GenLib procedures as functions."""

import pytest

import pelmxml
from pelmxml import genlib


@pytest.mark.parametrize(
    "call, result",
    [
        (lambda: genlib.piece_count("", "."), 0),
        (lambda: genlib.piece_count("a.b.c", "."), 3),
        (lambda: genlib.piece_count("a:::b", "::"), 2),
        (lambda: genlib.piece_count("a", ""), 1),
        (lambda: genlib.get_piece("a.b.c", ".", 3), "c"),
        (lambda: genlib.get_piece("a.b.c", ".", -1), ""),
        (lambda: genlib.get_piece("a:::b", "::", 2), ":b"),
        (lambda: genlib.set_piece("a.b.c", ".", 5, "X"), "a.b.c..X"),
        (lambda: genlib.set_piece("", ".", 1, "X"), "X"),
        (lambda: genlib.set_piece("a::b", "::", 4, "X"), "a::b::::X"),
        (lambda: genlib.remove_piece("a.b.c", ".", 3), "a.b"),
        (lambda: genlib.remove_piece("a.b.c", ".", 4), "a.b.c"),
        (lambda: genlib.quoted('a "b"'), '"a "b""'),
        (lambda: genlib.get_piece("😀|𝄞", "|", 2), "𝄞"),
    ],
)
def test_piece_procedures(call, result):
    assert call() == result


def test_piece_count_overflows():
    assert genlib.piece_count("." * 32766, ".") == 32767
    with pytest.raises(pelmxml.OverflowError):
        genlib.piece_count("." * 32767, ".")
