"""The message as bytes and as one str, and a received message handed over as bytes."""

import pytest

import pelmxml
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


def test_a_file_read_as_its_bytes(xml, tmp_path):
    message = ("\ufeff" + "\r\n".join(REPLY) + "\r\n").encode()
    path = tmp_path / "reply.xml"
    path.write_bytes(message)
    for given in (path, str(path)):
        xml.clear_input()
        xml.add_input_file(given)
        xml.parse()
        assert list(xml.nodes) == list(parsed(REPLY).nodes)


def test_a_file_that_fails_adds_nothing(xml, tmp_path):
    with pytest.raises(pelmxml.FileNotFoundError, match="cannot open"):
        xml.add_input_file(tmp_path / "missing.xml")
    path = tmp_path / "bad.xml"
    path.write_bytes(b"<A>\n<B \xff/>\n")
    with pytest.raises(pelmxml.ConversionError):
        xml.add_input_file(path)
    xml.parse()
    assert xml.node_count() == 0


# Each encoding read as its text would be, with the same lines and positions; a byte order mark
# or the declaration says which.
@pytest.mark.parametrize(
    "codec, declared",
    [("utf-16", "UTF-16"), ("utf-16-be", "UTF-16"), ("latin-1", "latin1"), ("cp1252", "CP1252")],
)
def test_other_encodings_read_as_their_text(xml, codec, declared):
    lines = [f'<?xml version="1.0" encoding="{declared}"?>', '<Note Text="café €" Price="½"/>']
    if codec == "latin-1":
        lines[1] = lines[1].replace(" €", "")
    xml.add_input_bytes("\r\n".join(lines).encode(codec))
    xml.parse()
    assert list(xml.nodes) == list(parsed(lines).nodes)
    assert xml.node_value("Note", "Text") == lines[1].split('"')[1]


def test_an_encoding_not_read_is_named(xml):
    with pytest.raises(pelmxml.ConversionError, match='unsupported encoding "Shift_JIS"'):
        xml.add_input_bytes(b'<?xml version="1.0" encoding="Shift_JIS"?>\n<A/>')
    with pytest.raises(pelmxml.ConversionError, match="byte offset 42: malformed US-ASCII"):
        xml.add_input_bytes(b'<?xml version="1.0" encoding="US-ASCII"?>\n\xe9')
