// A program outside the project, built against the installed package only: it builds a message,
// parses a reply and reads an attribute, as the README shows, in UTF-8 and in 16-bit text.
#include <pelmxml/pelmxml.hpp>

#include <cstdio>
#include <string>

int main() {
  pelm::PELMXML xml;
  xml.SetKeywordValue("Query.ID", "Q1");
  xml.Build("", {"<JMF>", "  <Query [ID=]/>", "</JMF>"});
  if (xml.MessageLineCount() != 4 || xml.MessageLine(3) != u"<Query ID=\"Q1\"/>\r\n") return 1;
  if (!xml.MessageBytes().ends_with("<JMF>\r\n<Query ID=\"Q1\"/>\r\n</JMF>\r\n")) return 1;

  xml.AddInputBytes("<JMF>\r\n<Response Type=\"St&amp;tus\"/>\n</JMF>\n");
  xml.Parse();
  const std::string type = xml.NodeValue(0, 0, 1, "*Response", "Type", "unknown");
  if (type != "St&tus" || xml.NodeValue(0, 0, 1, u"*Response", u"Type") != u"St&tus") return 1;
  std::puts("consumer ok");
  return 0;
}
