"""Every kind of failure raises its own pelmxml.Error subclass with the status, the kind and where
it happened; the object stays usable."""

import builtins
import errno
import pickle

import pytest

import pelmxml
from support import message_lines


def overflow(xml):
    xml.find_node("x" * 32768)


def index(xml):
    xml.node_range(1)  # no node table before the first parse


def conversion(xml):
    xml.add_input_bytes(b"<A>\xff</A>")


def invalid_argument(xml):
    xml.build("", ["[Missing=]"])  # nothing before the attribute to remove


FAILURES = [
    (overflow, pelmxml.OverflowError, builtins.OverflowError, pelmxml.ErrorKind.OVERFLOW,
     0x8002000A, "Overflow"),
    (index, pelmxml.IndexError, builtins.IndexError, pelmxml.ErrorKind.INDEX, 0x8002000B,
     "Subscript out of range"),
    (conversion, pelmxml.ConversionError, builtins.ValueError, pelmxml.ErrorKind.CONVERSION,
     0x80020005, "Type mismatch"),
    (invalid_argument, pelmxml.InvalidArgumentError, builtins.ValueError,
     pelmxml.ErrorKind.INVALID_ARGUMENT, 0x80070057, "Invalid procedure call or argument"),
]


@pytest.mark.parametrize("fail, cls, builtin, kind, status, description", FAILURES,
                         ids=[row[0].__name__ for row in FAILURES])
def test_each_kind_raises_its_class(xml, fail, cls, builtin, kind, status, description):
    with pytest.raises(cls) as raised:
        fail(xml)
    error = raised.value
    assert isinstance(error, pelmxml.Error) and isinstance(error, builtin)
    assert error.kind is kind and cls.kind is kind
    assert error.status == status
    assert error.description == description
    assert str(error).startswith(description + ": ")
    assert str(error).endswith(error.detail) and error.detail


def test_build_names_template_line_position_and_key(xml):
    xml.set_keyword_value("Query.ID", "Q1")
    with pytest.raises(pelmxml.InvalidArgumentError) as raised:
        xml.build("", ["<Query [ID=]>", "[Note=]"])
    error = raised.value
    assert (error.template_line, error.template_position, error.key) == (2, 1, "Query.Note")
    assert str(error) == (
        'Invalid procedure call or argument: template line 2, position 1, key "Query.Note": '
        "no character before a removed attribute")
    assert (error.input_line, error.input_position, error.byte_offset, error.argument) == (
        None, None, None, None)


def test_malformed_utf8_names_byte_offset_and_input_place(xml):
    xml.add_input("<JMF>")
    with pytest.raises(pelmxml.ConversionError) as raised:
        xml.add_input_bytes('<A>\r\n<B x="é'.encode() + b'\xff">')
    error = raised.value
    assert (error.byte_offset, error.input_line, error.input_position) == (13, 3, 8)
    xml.parse()
    assert [n.path for n in xml.nodes] == ["JMF"]  # none of the bytes' lines was added


def test_text_of_a_node_outside_the_table(reply):
    with pytest.raises(pelmxml.IndexError):
        reply.node_text(99)


def test_overflowing_template_position():
    xml = pelmxml.PELMXML()
    with pytest.raises(pelmxml.OverflowError) as raised:
        xml.build("", ["<A>", "x" * 32766 + "<B>"])
    assert (raised.value.template_line, raised.value.template_position) == (2, 32767)


def test_full_keyword_table_names_the_key():
    xml = pelmxml.PELMXML()
    for n in range(32767):
        xml.set_keyword_value(f"K.{n}", "v")
    with pytest.raises(pelmxml.OverflowError) as raised:
        xml.set_keyword_value("K.last", "v")
    assert raised.value.key == "K.last"


def test_object_stays_usable_after_a_failure(xml):
    xml.set_keyword_value("A.ID", "1")
    with pytest.raises(pelmxml.InvalidArgumentError):
        xml.build("", ["<A [ID=]>", "[Gone=]", "</A>"])
    # Nothing is rolled back: the lines before the failure stay, and the value was handed out.
    assert message_lines(xml)[1:] == ['<A ID="1">\r\n']
    xml.build("", ["<A [ID=]/>"])
    assert message_lines(xml)[1:] == ['<A ID=""/>\r\n']
    xml.set_keyword_value("A.ID", "1")
    xml.build("", ["<A [ID=]/>"])
    assert message_lines(xml)[1:] == ['<A ID="1"/>\r\n']


def test_errors_pickle_with_their_fields(xml):
    with pytest.raises(pelmxml.Error) as raised:
        invalid_argument(xml)
    copy = pickle.loads(pickle.dumps(raised.value))
    assert type(copy) is pelmxml.InvalidArgumentError
    assert (str(copy), copy.status, copy.template_line, copy.key) == (
        str(raised.value), 0x80070057, 1, ".Missing")


def test_classes_show_the_package():
    assert repr(pelmxml.IndexError("x")) == "IndexError('x')"
    assert pelmxml.IndexError.__module__ == "pelmxml"
    # A status on every error, one made directly too, so that hex(error.status) always works.
    assert [cls("x").status for cls in (pelmxml.Error, pelmxml.OverflowError, pelmxml.IndexError,
                                        pelmxml.ConversionError, pelmxml.InvalidArgumentError)] == [
        0x80004005, 0x8002000A, 0x8002000B, 0x80020005, 0x80070057]


def test_a_missing_file_is_file_not_found_and_a_component_error(xml, tmp_path):
    missing = tmp_path / "no" / "such.xml"
    with pytest.raises(FileNotFoundError) as raised:
        xml.add_input_file(missing)
    error = raised.value
    assert isinstance(error, pelmxml.Error) and isinstance(error, pelmxml.InvalidArgumentError)
    assert type(error) is pelmxml.FileNotFoundError
    assert (error.errno, error.filename, error.path) == (errno.ENOENT, str(missing), str(missing))
    assert error.status == 0x80070057
    assert str(error) == (f'Invalid procedure call or argument: file "{missing}": cannot open: '
                          "No such file or directory")
    copy = pickle.loads(pickle.dumps(error))
    assert (type(copy), str(copy), copy.errno, copy.filename, copy.status) == (
        pelmxml.FileNotFoundError, str(error), errno.ENOENT, str(missing), 0x80070057)


def test_a_folder_is_is_a_directory_error(xml, tmp_path):
    with pytest.raises(IsADirectoryError) as raised:
        xml.add_input_file(tmp_path)
    assert isinstance(raised.value, pelmxml.FileError)
    assert raised.value.detail == "cannot read: Is a directory"
