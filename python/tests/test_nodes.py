"""The node table as a sequence of Node records."""

from collections.abc import Sequence

import pytest

import pelmxml
from support import REPLY, parsed


def test_node_table_is_a_sequence(reply):
    nodes = reply.nodes
    assert isinstance(nodes, Sequence) and len(nodes) == reply.node_count() == 6
    assert nodes[0] == reply.node(1) and nodes[-1] == reply.node(6)
    assert [n.index for n in nodes[1:5:2]] == [2, 4]
    assert [n.index for n in reversed(nodes)] == [6, 5, 4, 3, 2, 1]
    assert reply.node(4) in nodes and nodes.index(reply.node(4)) == 3
    assert repr(nodes) == "<pelmxml.NodeTable of 6 nodes>"


def test_view_follows_the_table_and_records_do_not():
    xml = parsed(REPLY)
    nodes, fourth = xml.nodes, xml.node(4)
    xml.clear_input()
    xml.add_input("<A/>")
    xml.parse()
    assert [n.path for n in nodes] == ["A"]
    assert fourth.path == "JMF.Response"
    assert fourth.attributes == {"ID": "R1", "Type": "Status"}


def test_iteration_reads_the_table_as_it_stands_at_each_step():
    xml = parsed(REPLY)
    seen = []
    for node in xml.nodes:
        seen.append(node.path)
        if node.index == 2:
            xml.clear_input()
            xml.add_input("<A><B/><C/></A>")
            xml.parse()
    assert seen == ["?xml", "JMF", "A.C"]


def test_records_are_immutable_values(reply):
    node = reply.node(5)
    assert node == reply.nodes[4] and hash(node) == hash(reply.nodes[4])
    assert node != reply.node(6) and node != "JMF.Response.DeviceInfo"
    assert repr(node) == (
        "Node(index=5, path='JMF.Response.DeviceInfo', marker='<*', level=3, last_node=5, "
        "begin_line=5, begin_position=5, end_line=5, end_position=38)")
    with pytest.raises(AttributeError):
        node.path = "x"


def test_unclosed_node_and_empty_table():
    xml = parsed(['<A b="1">', "<C>"])
    a = xml.node(1)
    assert (a.last_node, a.end_line, a.end_position) == (0, 1, 1)
    assert xml.node_range(1) == (1, 0)
    assert len(pelmxml.PELMXML().nodes) == 0 and list(pelmxml.PELMXML().nodes) == []


def test_attributes_of_a_node_in_the_order_of_its_tag(reply):
    assert list(reply.attributes(2).items()) == [("SenderID", "A"), ("Version", "1.2")]
    assert reply.attributes(4) == {"ID": "R1", "Type": "Status"}
    assert reply.attributes(3) == {} and reply.attributes(6) == {}
    assert [n.attributes for n in reply.nodes] == [reply.attributes(i) for i in range(1, 7)]


def test_attribute_values_decode_and_a_repeated_name_keeps_its_first():
    xml = parsed(['<A b="1&amp;&#50;" c=\'x\' b="again" d="" e="two', 'lines"/>'])
    assert list(xml.attributes(1).items()) == [
        ("b", "1&2"), ("c", "x"), ("d", ""), ("e", "two lines")]
    assert xml.attributes(1)["b"] == xml.node_value("A", "b")
    assert xml.attribute_names("A") == ["b", "c", "b", "d", "e"]
    mapping = xml.nodes[0].attributes
    mapping["b"] = "changed"
    assert xml.nodes[0].attributes["b"] == "1&2"


def test_attributes_fail_as_node_text_does(reply):
    for node in (-1, 99):
        with pytest.raises(pelmxml.IndexError):
            reply.attributes(node)
    reply.clear_input()
    with pytest.raises(pelmxml.IndexError):
        reply.attributes(2)
    record = reply.node(2)  # made without its lines: the other fields still read
    assert record.path == "JMF"
    with pytest.raises(pelmxml.IndexError):
        record.attributes


@pytest.mark.parametrize("field", ["index", "path", "level", "attributes"])
def test_a_field_read_from_another_object_raises_type_error(field):
    with pytest.raises(TypeError, match="incompatible function arguments"):
        vars(pelmxml.Node)[field].fget("not a node")
