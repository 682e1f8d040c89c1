#pragma once

#include "streamed_output.hpp"

#include <pelmxml/component.hpp>

namespace pelmcli {

// The node table of a parsed message, nodes 1 to NodeCount(), written as it is formatted.
void WriteNodeTableText(const pelm::PELMXML& xml, StreamedOutput& out);  // aligned columns
void WriteNodeTableJson(const pelm::PELMXML& xml, StreamedOutput& out);  // for programs

}  // namespace pelmcli
