#pragma once

#include <optional>
#include <string_view>

namespace pelm::detail {

// Numeric text as a number, as automation conversions read it: spaces around it and a leading
// sign allowed, digits or a decimal point first (so that "inf" and "nan" stay words). Nothing
// for any other text.
std::optional<double> NumberFromText(std::u16string_view text);

}  // namespace pelm::detail
