// A program outside the project, built against the installed package only: it builds a message,
// parses a reply and reads an attribute, as the README shows.
#include <pelmxml/pelmxml.hpp>

#include <cstdio>

int main() {
  pelm::PELMXML xml;
  xml.SetKeywordValue(u"Query.ID", u"Q1");
  xml.Build(u"", pelm::StringArray::Lines({u"<JMF>", u"  <Query [ID=]/>", u"</JMF>"}));
  if (xml.MessageLineCount() != 4 || xml.MessageLine(3) != u"<Query ID=\"Q1\"/>\r\n") return 1;
  if (!xml.MessageBytes().ends_with("<JMF>\r\n<Query ID=\"Q1\"/>\r\n</JMF>\r\n")) return 1;

  xml.AddInputBytes("<JMF>\r\n<Response Type=\"St&amp;tus\"/>\n</JMF>\n");
  xml.Parse();
  if (pelm::ToUtf8(xml.NodeValue(0, 0, 1, u"*Response", u"Type")) != "St&tus") return 1;
  std::puts("consumer ok");
  return 0;
}
