#pragma once

#include <pelmxml/text.hpp>

#include <cstdint>
#include <string>

namespace pelm {

// A placeholder whose key a Build did not find in the keyword table, often from a typo in the
// key or a line that names another element than meant: a content placeholder wrote the removal
// marker "*REMOVE*" into the line, an attribute placeholder wrote nothing and dropped the
// character before it. A key set to "*REMOVE*" on purpose is no such placeholder.
template <class Text>
struct BasicUnfilledPlaceholder {
  std::int32_t templateLine = 0;      // the index of the template line
  std::int32_t templatePosition = 0;  // of its "[" in that line, from 1
  Text key;                           // the lookup key, such as Query.ID
  bool attribute = false;             // "[Name=]": the attribute was dropped
  friend bool operator==(const BasicUnfilledPlaceholder&,
                         const BasicUnfilledPlaceholder&) = default;
};
using UnfilledPlaceholder = BasicUnfilledPlaceholder<String>;
using UnfilledPlaceholderUtf8 = BasicUnfilledPlaceholder<std::string>;

}  // namespace pelm
