#include "parsed_file.hpp"

#include "component_step.hpp"
#include "text_file.hpp"

namespace pelmcli {

void ParseFile(pelm::PELMXML& xml, const std::string& path) {
  const std::vector<pelm::String> lines = ReadTextLines(path);
  ComponentStep(DisplayName(path), [&] {
    xml.ClearInput();
    for (const pelm::String& line : lines) xml.AddInput(line);
    xml.Parse();
  });
}

}  // namespace pelmcli
