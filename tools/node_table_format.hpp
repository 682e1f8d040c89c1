#pragma once

#include "streamed_output.hpp"

#include <pelmxml/component.hpp>

namespace pelmcli {

// The node table of a parsed message, nodes 1 to NodeCount(), written as it is formatted.
void WriteNodeTableText(const pelm::PELMXML& xml, StreamedOutput& out);  // aligned columns
// For programs: each node with its attributes, and with its element text when `text` is set.
void WriteNodeTableJson(const pelm::PELMXML& xml, bool text, StreamedOutput& out);

}  // namespace pelmcli
