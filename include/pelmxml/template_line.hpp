#pragma once

#include <pelmxml/export.hpp>

#include <string_view>

namespace pelm {

// Whether a template line is the section marker that ends an envelope's header: "BODY" with
// nothing but spaces around it. Build adds one message line for every other template line.
PELMXML_API bool IsSectionMarker(std::u16string_view line) noexcept;
// The same for a line in UTF-8; malformed UTF-8 throws Error(Conversion) as FromUtf8 does.
PELMXML_API bool IsSectionMarker(std::string_view line);

}  // namespace pelm
