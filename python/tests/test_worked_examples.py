"""The worked examples: a message built from an envelope and a body, the reply's node table, its
attributes, and the queries over a small table."""

import pytest

from support import STAMP, message_lines, parsed

ENVELOPE = (
    "<JMF [TimeStamp=] [Version=]>",
    '  <Query [ID=] Type="[Type]">',
    "    <Note>[Note]</Note>",
    "BODY",
    "  </Query>",
    "</JMF>",
)
BODY = (
    '  <Item Name="[Name]" [Size=]/>',
    '  <Item Name="[Name]" [Size=]/>',
    '  <Item Name="[Name]"/>',
    "  <Misc>[Extra]</Misc>",
)


def test_envelope_and_body_build_the_message(xml):
    for key, value in [
        ("Query.ID", "Q1"),
        ("Query.Type", "Status"),
        ("Query.Note", "a<b & c"),
        ("Item.Name", "left|right"),
    ]:
        xml.set_keyword_value(key, value)
    xml.build("", ENVELOPE)  # a tuple: any sequence of lines will do
    xml.build("BODY", list(BODY))
    assert message_lines(xml) == [
        line + "\r\n"
        for line in [
            '<?xml version="1.0" encoding="UTF-8" ?>',
            f'<JMF TimeStamp="{STAMP}">',
            '<Query ID="Q1" Type="Status">',
            "<Note>a&lt;b &amp; c</Note>",
            '<Item Name="left"/>',
            '<Item Name="right"/>',
            '<Item Name=""/>',
            "<Misc>*REMOVE*</Misc>",
            "</Query>",
            "</JMF>",
        ]
    ]


def test_reply_gives_the_node_table(reply):
    rows = [
        (n.index, n.path, n.marker, n.level, n.last_node,
         n.begin_line, n.begin_position, n.end_line, n.end_position)
        for n in reply.nodes
    ]
    assert rows == [
        (1, "?xml", "<*", 1, 1, 1, 1, 1, 39),
        (2, "JMF", "<*", 1, 6, 2, 1, 8, 6),
        (3, "JMF.*CMT*", "", 2, 3, 3, 3, 3, 16),
        (4, "JMF.Response", "<*", 2, 6, 4, 3, 7, 13),
        (5, "JMF.Response.DeviceInfo", "<*", 3, 5, 5, 5, 5, 38),
        (6, "JMF.Response.Notification", "<>", 3, 6, 6, 5, 6, 37),
    ]
    assert reply.node_range(2) == (2, 6)
    assert reply.node_range(4) == (4, 6)
    assert reply.node_text(6) == "text"


@pytest.mark.parametrize(
    "node, names",
    [
        (1, ["version", "encoding"]),
        (2, ["SenderID", "Version"]),
        (3, []),
        (4, ["ID", "Type"]),
        (5, ["DeviceStatus"]),
        (6, []),
    ],
)
def test_reply_attributes(reply, node, names):
    assert reply.attribute_names("*", nth=node) == names


def test_attribute_forms_of_one_start_tag():
    xml = parsed(["<Note Text=\"a &amp; b\" Alt='x \"y\"' a=1 b=\"2\" k=\"\">", "</Note>"])
    assert xml.attribute_names("Note") == ["Text", "Alt", "a", "k"]
    values = {name: xml.node_value("Note", name, "absent") for name in ["Text", "Alt", "a", "k", "b"]}
    assert values == {"Text": "a & b", "Alt": 'x "y"', "a": "2", "k": "", "b": "absent"}


# Nodes: 1 JMF; 2 JMF.Query without attributes; 3 JMF.Query.Param Name=A Value=1; 4 JMF.Query
# Type=X. Node 3 closes right after it opens, node 2 after node 3, node 1 after node 4.
QUERIED = ["<JMF>", "<Query>", '<Param Name="A" Value="1"/>', "</Query>", '<Query Type="X">',
           "</Query>", "</JMF>"]


@pytest.fixture
def queried():
    return parsed(QUERIED)


@pytest.mark.parametrize(
    "args, kwargs, found",
    [
        (("JMF.Query",), {}, 2),
        (("JMF.Query",), {"nth": 2}, 4),
        (("JMF.Query",), {"nth": 3}, 0),
        (("JMF.Query",), {"nth": 0}, 2),
        (("JMF.Query",), {"nth": -5}, 2),
        (("*Query",), {}, 2),
        (("*ery",), {}, 2),
        (("*Param",), {}, 3),
        (("*",), {}, 1),
        (("JMF.Query", "Type"), {}, 4),
        (("JMF.Query", "type"), {}, 0),
        (("JMF.Query", "{type}"), {}, 4),
        (("JMF.Query", "{TYPE}"), {}, 4),
        (("*Param", "Name", "B"), {}, 0),
        (("*Param", "Name", "A"), {}, 3),
        (("*Param", "Name"), {}, 3),
        (("*Param", "Name", ""), {}, 3),
        (("JMF.Query", "", "B"), {}, 2),
        (("*Param",), {"begin": 1, "end": 4}, 3),
        (("JMF.Query",), {"nth": 2, "begin": 2, "end": 3}, 0),
        (("*",), {"begin": 3, "end": 2}, 0),
    ],
)
def test_find_node(queried, args, kwargs, found):
    assert queried.find_node(*args, **kwargs) == found


def test_node_value_and_attribute_names(queried):
    assert queried.node_value("*Param", "Value") == "1"
    assert queried.node_value("*Param", "Missing", "7") == "7"
    assert queried.node_value("JMF.Nothing", "Value") == ""
    assert queried.node_value("*Param", "", "7") == "7"
    assert queried.attribute_names("*Param") == ["Name", "Value"]
    assert queried.attribute_names("JMF.Query") == []


def test_node_ranges(queried):
    assert queried.node_range(1) == (1, 4)
    assert queried.node_range(3) == (3, 3)
    assert queried.node_range(2) == (2, 3)
