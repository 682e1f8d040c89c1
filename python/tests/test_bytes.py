"""The message as bytes and as one str, and a received message handed over as bytes."""

from support import REPLY, message_lines, parsed

TEMPLATE = ["<JMF [TimeStamp=]>", "  <Item [Name=]/>", "</JMF>"]


def test_built_message_as_bytes_and_text(xml):
    xml.set_keyword_value("Item.Name", "Grüße 😀")
    xml.build("", TEMPLATE)
    text = xml.message_text()
    assert text == "".join(message_lines(xml)) and text.count("\r\n") == 4
    assert xml.message_bytes() == text.encode("utf-8")


def test_bytes_in_give_the_table_lines_give(xml):
    xml.set_keyword_value("Item.Name", "Grüße 😀")
    xml.build("", TEMPLATE)
    by_lines = parsed(message_lines(xml))
    xml.add_input_bytes(xml.message_bytes())
    xml.parse()
    assert list(xml.nodes) == list(by_lines.nodes)
    assert xml.node_value("*Item", "Name") == "Grüße 😀"


def test_any_bytes_like_object(xml):
    message = ("\ufeff" + "\n".join(REPLY) + "\n").encode()  # byte order mark, final line end
    for data in (message, bytearray(message), memoryview(message)):
        xml.clear_input()
        xml.add_input_bytes(data)
        xml.parse()
        assert [n.path for n in xml.nodes] == [n.path for n in parsed(REPLY).nodes]
