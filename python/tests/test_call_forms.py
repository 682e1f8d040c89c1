"""The calls of a receive cycle take a fast way for plain str and int arguments and the general
one for every other form: both give the same answers and raise the same errors."""

import pytest

import pelmxml

MESSAGE = ('<A b="1" c="x&amp;y">\u20ac &lt;1&gt;\n  <B b="2" c="caf\u00e9"/>\n'
           '  <B b="3" c="\u20ac \U0001D11E"/>\n</A>\n').encode()


class Text(str):
    pass


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class Derived(pelmxml.PELMXML):
    pass


def by_lines(xml, form):
    """The node table of the message added line by line, each line in `form`."""
    xml.clear_input()
    for line in MESSAGE.decode().split("\n"):
        xml.add_input(form(line))
    xml.parse()
    return list(xml.nodes)


def received(cls=pelmxml.PELMXML):
    xml = cls()
    xml.clear_input()
    xml.add_input_bytes(MESSAGE)
    xml.parse()
    return xml


# label, the call with plain arguments, the same call in other forms
CASES = [
    ("find by value", lambda x: x.find_node("*B", "b", "3"),
     [lambda x: x.find_node(element="*B", value="3", attribute="b"),
      lambda x: x.find_node(Text("*B"), Text("b"), Text("3")),
      lambda x: pelmxml.PELMXML.find_node(x, "*B", "b", "3"),
      lambda x: (lambda find: find("*B", "b", "3"))(x.find_node),
      # a keyword's name made at run time, not the interned one of a call site
      lambda x: x.find_node("*B", "b", **{"".join(["val", "ue"]): "3"})]),
    ("find the nth in a range", lambda x: x.find_node("*B", nth=2, begin=2, end=3),
     [lambda x: x.find_node("*B", end=Index(3), begin=Index(2), nth=Index(2)),
      lambda x: x.find_node("*B", "", "", nth=2, begin=2, end=3)]),
    ("find the first", lambda x: x.find_node("*B", nth=1),
     [lambda x: x.find_node("*B", nth=True)]),
    ("find nothing", lambda x: x.find_node("*B", "b", "9"),
     [lambda x: x.find_node("*B", "b", Text("9"))]),
    ("value decoded", lambda x: x.node_value("A", "c"),
     [lambda x: x.node_value(attribute="c", element="A")]),
    ("value of one byte a character", lambda x: x.node_value("*B", "c", "none"),
     [lambda x: x.node_value("*B", "c", default=Text("none"))]),
    ("value beyond the plane", lambda x: x.node_value("*B", "c", nth=2),
     [lambda x: x.node_value(Text("*B"), "c", nth=Index(2))]),
    ("default", lambda x: x.node_value("*B", "d", "none", begin=2, end=3),
     [lambda x: x.node_value("*B", "d", default="none", end=Index(3), begin=2)]),
    ("default beyond the plane", lambda x: x.node_value("*B", "d", "\U0001D11E"),
     [lambda x: x.node_value("*B", "d", default=Text("\U0001D11E"))]),
    ("range", lambda x: x.node_range(1), [lambda x: x.node_range(node=Index(1))]),
    ("text", lambda x: x.node_text(1), [lambda x: x.node_text(node=Index(1))]),
    ("attributes", lambda x: x.attributes(3), [lambda x: x.attributes(node=True + 2)]),
    ("count", lambda x: x.node_count(), [lambda x: len(x.nodes)]),
    ("lines", lambda x: by_lines(x, str), [lambda x: by_lines(x, Text)]),
    ("range of a leaf", lambda x: x.node_range(3), [lambda x: x.node_range(True + 2)]),
]


@pytest.mark.parametrize("plain, others", [case[1:] for case in CASES],
                         ids=[case[0] for case in CASES])
def test_every_form_gives_the_same_answer(plain, others):
    xml = received()
    answer = plain(xml)
    assert answer == plain(received(Derived))
    assert answer == plain(xml)
    for other in others:
        assert other(xml) == answer


def test_answers_are_those_of_the_message():
    xml = received()
    assert [xml.find_node("*B", nth=n) for n in (1, 2, 3)] == [2, 3, 0]
    assert xml.node_range(1) == (1, 3)
    assert xml.node_text(1) == "\u20ac <1>\n  \n  \n"
    assert xml.attributes(3) == {"b": "3", "c": "\u20ac \U0001D11E"}
    assert by_lines(xml, str)[2].attributes == {"b": "3", "c": "\u20ac \U0001D11E"}
    assert xml.node_count() == 3
    assert xml.node_value("A", "c") == "x&y"
    assert xml.node_value("*B", "c") == "caf\u00e9"
    assert xml.node_value("*B", "c", nth=2) == "\u20ac \U0001D11E"
    xml.clear_input()
    xml.add_input_bytes(bytearray(b"<C/>"))
    xml.add_input_bytes(memoryview(b"<D d='4'/>"))
    xml.parse()
    assert xml.node_value("D", "d") == "4"


# label, call, exception; each raised by the fast way and by the general one alike
ERRORS = [
    ("range of a node past the table", lambda x, i: x.node_range(i(9)), pelmxml.IndexError),
    ("search past the table", lambda x, i: x.find_node("*B", begin=i(9), end=i(12)),
     pelmxml.IndexError),
    ("value search past the table", lambda x, i: x.node_value("*B", "b", begin=i(9), end=i(12)),
     pelmxml.IndexError),
    ("nth at the bottom", lambda x, i: x.find_node("*B", nth=i(-32768)), pelmxml.OverflowError),
    ("nth too large", lambda x, i: x.find_node("*B", nth=i(32768)), OverflowError),
    ("node too large", lambda x, i: x.node_range(i(2**31)), OverflowError),
    ("text of a node past the table", lambda x, i: x.node_text(i(9)), pelmxml.IndexError),
    ("attributes of a node past the table", lambda x, i: x.attributes(i(9)), pelmxml.IndexError),
]


@pytest.mark.parametrize("call, expected", [case[1:] for case in ERRORS],
                         ids=[case[0] for case in ERRORS])
def test_every_form_raises_the_same_error(call, expected):
    xml = received()
    messages = []
    for form in (int, Index):
        with pytest.raises(expected) as raised:
            call(xml, form)
        messages.append(str(raised.value))
    assert messages[0] == messages[1]
    assert xml.node_value("A", "b") == "1"


@pytest.mark.parametrize("call", [
    lambda x: x.clear_input(1),
    lambda x: x.parse(all=True),
    lambda x: x.add_input_bytes(),
    lambda x: x.add_input_bytes(b"<A/>", b"<B/>"),
    lambda x: x.find_node(),
    lambda x: x.find_node("*B", element="*B"),
    lambda x: x.find_node("*B", "b", "3", "extra"),
    lambda x: x.node_value("*B"),
    lambda x: x.node_value("*B", "b", count=1),
    lambda x: x.node_range(),
    lambda x: x.node_range(1, 2),
    lambda x: x.add_input(line="<A/>", data="<A/>"),
    lambda x: x.node_text(),
    lambda x: x.attributes(1, 2),
    lambda x: x.node_count(1),
], ids=["clear_input(1)", "parse(all=)", "add_input_bytes()", "add_input_bytes of two",
        "find_node()", "element twice", "four positional", "node_value without attribute",
        "unknown keyword", "node_range()", "node_range of two", "add_input(data=)", "node_text()",
        "attributes of two", "node_count(1)"])
def test_a_call_that_does_not_fit_the_signature_raises_type_error(call):
    xml = received()
    with pytest.raises(TypeError, match="incompatible function arguments"):
        call(xml)
    assert xml.node_value("A", "b") == "1"
