// A program outside the project, built against the installed package only.
#include <pelmxml/pelmxml.hpp>

#include <cstdio>

int main() {
  pelm::PELMXML xml;
  if (xml.MessageLineCount() != 0) return 1;
  const std::string round = pelm::ToUtf8(pelm::FromUtf8("caf\xc3\xa9"));
  if (round != "caf\xc3\xa9") return 1;
  std::puts("consumer ok");
  return 0;
}
