#pragma once

#include <pelmxml/component.hpp>

#include <string>

namespace pelmcli {

// The node table of a parsed message: nodes 1 to NodeCount().
std::string NodeTableText(const pelm::PELMXML& xml);  // aligned columns, for people
std::string NodeTableJson(const pelm::PELMXML& xml);  // for programs

}  // namespace pelmcli
