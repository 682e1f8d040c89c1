"""Arguments of the wrong type, None and integers too large for the C++ width raise TypeError or
OverflowError before the component runs, never a crash, and leave the object usable."""

import datetime

import pytest

import pelmxml
from pelmxml import genlib

DATE = datetime.datetime(2010, 3, 15, 14, 5, 9)


class Text(str):
    pass


# label, call on a parsed object, exception
CASES = [
    ("key None", lambda x: x.set_keyword_value(None, "v"), TypeError),
    ("value bytes", lambda x: x.set_keyword_value("K.k", b"v"), TypeError),
    ("key int", lambda x: x.set_keyword_value(1, "v"), TypeError),
    ("template a str", lambda x: x.build("", "<A/>"), TypeError),
    ("template None", lambda x: x.build("", None), TypeError),
    ("template a generator", lambda x: x.build("", (line for line in ["<A/>"])), TypeError),
    ("template line int", lambda x: x.build("", ["<A/>", 5]), TypeError),
    ("template line None", lambda x: x.build("", [None]), TypeError),
    ("action None", lambda x: x.build(None, []), TypeError),
    ("retain_format a str", lambda x: x.build("", [], retain_format="yes"), TypeError),
    ("retain_format positional", lambda x: x.build("", [], True), TypeError),
    ("line None", lambda x: x.add_input(None), TypeError),
    ("line bytes", lambda x: x.add_input(b"<A/>"), TypeError),
    ("line with a lone surrogate", lambda x: x.add_input("<A b='\ud800'/>"), TypeError),
    ("value a str subclass with one", lambda x: x.find_node("*A", "b", Text("\udc00")), TypeError),
    ("bytes a str", lambda x: x.add_input_bytes("<A/>"), TypeError),
    ("bytes None", lambda x: x.add_input_bytes(None), TypeError),
    ("bytes a list", lambda x: x.add_input_bytes([60, 65]), TypeError),
    ("bytes not contiguous", lambda x: x.add_input_bytes(memoryview(b"<A/>")[::2]), BufferError),
    ("message line float", lambda x: x.message_line(1.0), TypeError),
    ("message line str", lambda x: x.message_line("1"), TypeError),
    ("message line None", lambda x: x.message_line(None), TypeError),
    ("message line 32768", lambda x: x.message_line(32768), OverflowError),
    ("message line -32769", lambda x: x.message_line(-32769), OverflowError),
    ("message line 2**100", lambda x: x.message_line(2**100), OverflowError),
    ("element None", lambda x: x.find_node(None), TypeError),
    ("value int", lambda x: x.find_node("*A", "b", 1), TypeError),
    ("nth 32768", lambda x: x.find_node("*A", nth=32768), OverflowError),
    ("nth positional", lambda x: x.find_node("*A", "", "", 1), TypeError),
    ("begin 2**31", lambda x: x.find_node("*A", begin=2**31), OverflowError),
    ("end -2**31-1", lambda x: x.node_value("*A", "b", end=-(2**31) - 1), OverflowError),
    ("default None", lambda x: x.node_value("*A", "b", None), TypeError),
    ("names nth 2**64", lambda x: x.attribute_names("*A", nth=2**64), OverflowError),
    ("unknown keyword", lambda x: x.find_node("*A", count=1), TypeError),
    ("node 2**31", lambda x: x.node_range(2**31), OverflowError),
    ("node str", lambda x: x.node_range("1"), TypeError),
    ("text of node 2**31", lambda x: x.node_text(2**31), OverflowError),
    ("text of node None", lambda x: x.node_text(None), TypeError),
    ("record 0", lambda x: x.node(0), IndexError),
    ("record past the end", lambda x: x.node(3), IndexError),
    ("nodes[2]", lambda x: x.nodes[2], IndexError),
    ("nodes['a']", lambda x: x.nodes["a"], TypeError),
    ("piece 32768", lambda x: genlib.get_piece("a.b", ".", 32768), OverflowError),
    ("piece text None", lambda x: genlib.piece_count(None, "."), TypeError),
    ("stamp of a str", lambda x: genlib.zoned_time_stamp("2010-03-15"), TypeError),
    ("stamp of a date", lambda x: genlib.zoned_time_stamp(DATE.date(), "yyyy"), TypeError),
    ("stamp zone a tuple", lambda x: genlib.zoned_time_stamp(DATE, zone=(1, 0, 0, 0)), TypeError),
    ("zone bias 2**31", lambda x: pelmxml.TimeZoneInfo(1, 2**31), OverflowError),
    ("clock without methods", lambda x: pelmxml.PELMXML(clock=object()), TypeError),
]


@pytest.mark.parametrize("call, expected", [case[1:] for case in CASES],
                         ids=[case[0] for case in CASES])
def test_bad_argument(call, expected):
    xml = pelmxml.PELMXML()
    xml.add_input('<A b="1"><C/></A>')
    xml.parse()
    with pytest.raises(expected) as raised:
        call(xml)
    # Argument checks are Python's own errors, not failures of the component.
    assert not isinstance(raised.value, pelmxml.Error)
    assert xml.node_value("A", "b") == "1"


def test_overflow_names_the_range():
    with pytest.raises(OverflowError, match=r"40000 does not fit a signed 16-bit integer "
                                            r"\(-32768 to 32767\)"):
        pelmxml.PELMXML().message_line(40000)


def test_int_like_arguments_convert():
    class Index:
        def __index__(self):
            return 1

    xml = pelmxml.PELMXML()
    xml.add_input("<A><A/></A>")
    xml.parse()
    assert xml.find_node("A", nth=Index()) == 1
    assert xml.find_node("*A", nth=True) == 1
    # The widths' own limits reach the component, which fails on a count that cannot go lower.
    assert xml.find_node("*A", end=2**31 - 1) == 1
    with pytest.raises(pelmxml.OverflowError, match="match count below -32768"):
        xml.find_node("*A", nth=-32768)


# A str is held in one, two or four bytes a character, depending on its widest one; each reaches
# the component as its UTF-16 units, a subclass of str too.
@pytest.mark.parametrize("text", ["plain", "caf\u00e9 \u00bd", "\u20ac \ufffd x",
                                  "\U0001D11E \u20ac", Text("caf\u00e9"), ""])
def test_str_of_every_width_arrives_whole(text):
    xml = pelmxml.PELMXML()
    xml.set_keyword_value("A.k", text)
    xml.build("", ["<A [k=]>" + text])
    assert xml.message_line(2) == f'<A k="{text}">{text}\r\n'
    xml.add_input(f'<A k="{text}"/>')
    xml.parse()
    assert xml.find_node("A", "k", text) == 1
