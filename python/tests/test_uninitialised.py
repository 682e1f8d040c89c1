"""Objects that __new__ made without __init__, and copies of objects."""

import copy
import pickle

import pytest

import pelmxml

# One call of each public method and property, with arguments that an initialised object
# accepts: the object itself must be what is refused.
PELMXML_CALLS = {
    "set_keyword_value": lambda x: x.set_keyword_value("Query.ID", "1"),
    "clear_keyword_table": lambda x: x.clear_keyword_table(),
    "build": lambda x: x.build("", ["<Query/>"]),
    "clear_output": lambda x: x.clear_output(),
    "message_line_count": lambda x: x.message_line_count(),
    "message_line": lambda x: x.message_line(1),
    "message_bytes": lambda x: x.message_bytes(),
    "message_text": lambda x: x.message_text(),
    "unfilled_placeholders": lambda x: x.unfilled_placeholders(),
    "unused_keywords": lambda x: x.unused_keywords(),
    "add_input": lambda x: x.add_input("<A/>"),
    "add_input_bytes": lambda x: x.add_input_bytes(b"<A/>"),
    "add_input_file": lambda x: x.add_input_file(__file__),
    "clear_input": lambda x: x.clear_input(),
    "parse": lambda x: x.parse(),
    "find_node": lambda x: x.find_node("A", "b", "1", nth=1, begin=0, end=0),
    "node_value": lambda x: x.node_value("A", "b", "", nth=1),
    "attribute_names": lambda x: x.attribute_names("A"),
    "node_range": lambda x: x.node_range(1),
    "node_text": lambda x: x.node_text(1),
    "attributes": lambda x: x.attributes(1),
    "node_count": lambda x: x.node_count(),
    "node": lambda x: x.node(1),
    "nodes": lambda x: x.nodes,
}

NODE_CALLS = {
    **{
        name: (lambda name: lambda n: getattr(n, name))(name)
        for name in ("index", "path", "marker", "level", "last_node", "begin_line",
                     "begin_position", "end_line", "end_position", "attributes")
    },
    "__eq__": lambda n: n == n,
    "__hash__": lambda n: hash(n),
    "__repr__": lambda n: repr(n),
}


def a_node():
    xml = pelmxml.PELMXML()
    xml.add_input('<A b="1"/>')
    xml.parse()
    return xml.node(1)


def public_names(cls):
    return {name for name in vars(cls) if not name.startswith("_")}


@pytest.mark.parametrize(
    "cls, calls",
    [(pelmxml.PELMXML, PELMXML_CALLS), (pelmxml.Node, NODE_CALLS)],
    ids=["PELMXML", "Node"],
)
def test_every_call_refuses_an_object_never_initialised(cls, calls):
    assert public_names(cls) <= calls.keys()
    for name, call in calls.items():
        with pytest.raises(TypeError, match=rf"^pelmxml\.{cls.__name__} object was never "
                           r"initialised: __new__\(\) made it without __init__\(\)$"):
            call(cls.__new__(cls))


def test_calls_still_work_on_initialised_objects():
    xml = pelmxml.PELMXML()
    for name, call in PELMXML_CALLS.items():
        if name not in ("node_range", "node_text", "attributes", "node"):
            call(xml)
    node = a_node()
    for call in NODE_CALLS.values():
        call(node)
    assert node == a_node() and node.attributes == {"b": "1"}


def test_a_subclass_is_named_as_itself():
    class Reader(pelmxml.PELMXML):
        pass

    with pytest.raises(TypeError, match=r"\.Reader object was never initialised"):
        Reader.__new__(Reader).parse()


def test_comparing_with_an_uninitialised_record_is_refused():
    with pytest.raises(TypeError, match="never initialised"):
        _ = a_node() == pelmxml.Node.__new__(pelmxml.Node)


@pytest.mark.parametrize(
    "make",
    [pelmxml.PELMXML, a_node, lambda: pelmxml.PELMXML.__new__(pelmxml.PELMXML),
     lambda: pelmxml.Node.__new__(pelmxml.Node)],
    ids=["PELMXML", "Node", "PELMXML never initialised", "Node never initialised"],
)
@pytest.mark.parametrize("copier", [copy.copy, copy.deepcopy, pickle.dumps])
def test_copying_is_refused(make, copier):
    with pytest.raises(TypeError, match="cannot pickle"):
        copier(make())
