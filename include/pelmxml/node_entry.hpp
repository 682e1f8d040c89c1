#pragma once

#include <pelmxml/text.hpp>

#include <cstdint>

namespace pelm {

// One record of the node table, as the read-only view hands it out.
struct NodeEntry {
  String cPath;
  String cMarker;
  std::int16_t nLevel = 0;
  std::int32_t nLastNode = 0;
  std::int32_t nBegLine = 0;
  std::int32_t nBegPos = 0;
  std::int32_t nEndLine = 0;
  std::int32_t nEndPos = 0;
  friend bool operator==(const NodeEntry&, const NodeEntry&) = default;
};

}  // namespace pelm
