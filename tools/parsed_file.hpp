#pragma once

#include <pelmxml/component.hpp>

#include <string>

namespace pelmcli {

// Hands the lines of a message file to the component and parses them.
void ParseFile(pelm::PELMXML& xml, const std::string& path);

}  // namespace pelmcli
