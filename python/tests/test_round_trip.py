"""A message built, read back and queried, with text outside the Basic Multilingual Plane."""

from support import message_lines, parsed

NAME = "Grüße 😀 𝄞 Ω"  # two characters above U+FFFF
TEMPLATE = [
    "<JMF [TimeStamp=]>",
    '  <Response [ID=] Type="Status">',
    "    <Item [Name=]><Note>[Note]</Note></Item>",
    "  </Response>",
    "</JMF>",
]


def test_non_bmp_text_survives_build_parse_and_query(xml):
    xml.set_keyword_value("Response.ID", "R😀1")
    xml.set_keyword_value("Item.Name", NAME)
    xml.set_keyword_value("Item.Note", "<𝄞 & 😀>")
    xml.build("", TEMPLATE)
    lines = message_lines(xml)
    assert lines[3] == f'<Item Name="{NAME}"><Note>&lt;𝄞 &amp; 😀&gt;</Note></Item>\r\n'

    reply = parsed(lines)
    item = reply.find_node("*Item", "Name", NAME)
    assert reply.nodes[item - 1].path == "JMF.Response.Item"
    assert reply.node_value("*Response", "ID") == "R😀1"
    assert reply.find_node("*Response", "ID", "R😀1") == reply.find_node("*Response")
    assert reply.attribute_names("*Item") == ["Name"]


def test_positions_count_16_bit_units():
    # "<A x=\"😀\">" is 9 characters but 10 units, so <B/> begins at unit 11.
    reply = parsed(['<A x="😀"><B/></A>'])
    b = reply.node(2)
    assert (b.path, b.begin_position) == ("A.B", 11)


def test_element_text():
    reply = parsed(["<A>x &amp; 😀<B>inner</B>", "y<!-- c --></A>", "<C>open"])
    assert [reply.node_text(n) for n in (1, 2, 4)] == ["x & 😀\ny", "inner", "open"]
