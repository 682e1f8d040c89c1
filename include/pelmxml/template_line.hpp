#pragma once

#include <pelmxml/export.hpp>

#include <string_view>

namespace pelm {

// Whether a template line is the section marker that ends an envelope's header: "BODY" with
// nothing but spaces around it. Build adds one message line for every other template line.
PELMXML_API bool IsSectionMarker(std::u16string_view line) noexcept;

}  // namespace pelm
