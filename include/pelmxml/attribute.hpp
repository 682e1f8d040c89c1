#pragma once

#include <pelmxml/text.hpp>

#include <string>

namespace pelm {

// One attribute of a node, as NodeAttributes hands it out: its name, and its value with the
// references decoded.
template <class Text>
struct BasicAttribute {
  Text name;
  Text value;
  friend bool operator==(const BasicAttribute&, const BasicAttribute&) = default;
};
using Attribute = BasicAttribute<String>;
using AttributeUtf8 = BasicAttribute<std::string>;

}  // namespace pelm
