#pragma once

#include <pelmxml/pelmxml.hpp>

#include <initializer_list>
#include <string>

namespace pelm::testing {

// A fresh parsed object over the lines, given as UTF-8.
inline void Load(PELMXML& object, std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) object.AddInput(FromUtf8(line));
  object.Parse();
}

}  // namespace pelm::testing
