"""After a build, the placeholders whose keys were not set and the keywords nothing read."""

import pelmxml
from support import message_lines


def test_a_key_with_a_typo_shows_on_both_sides(xml):
    xml.set_keyword_value("Query.ID ", "Q1")  # from "Query.ID = Q1" in a keyword file
    xml.set_keyword_value("Query.Type", "Status")
    xml.set_keyword_value("Query.Flag", "*REMOVE*")  # dropping the attribute on purpose
    xml.build("", ['<Query [ID=] Type="[Type]" [Flag=]>', "  <Note>[Text]</Note>", "</Query>"])
    assert message_lines(xml)[1:] == ['<Query Type="Status">\r\n', "<Note>*REMOVE*</Note>\r\n",
                                      "</Query>\r\n"]
    assert xml.unfilled_placeholders() == [
        pelmxml.UnfilledPlaceholder(1, 8, "Query.ID", True),
        pelmxml.UnfilledPlaceholder(2, 9, "Query.Text", False),
    ]
    first = xml.unfilled_placeholders()[0]
    assert (first.template_line, first.template_position, first.key, first.attribute) == (
        1, 8, "Query.ID", True)
    assert xml.unused_keywords() == ["Query.ID "]


def test_each_build_reports_its_own(xml):
    xml.build("", ["<A [x=]/>"])
    assert [p.key for p in xml.unfilled_placeholders()] == ["A.x"]
    xml.set_keyword_value("A.x", "1")
    assert xml.unused_keywords() == ["A.x"]
    xml.build("BODY", ["<A [x=]/>"])
    assert xml.unfilled_placeholders() == []
    assert xml.unused_keywords() == []
