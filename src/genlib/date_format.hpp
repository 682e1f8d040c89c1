#pragma once

#include <pelmxml/text.hpp>
#include <pelmxml/variant.hpp>

#include <string_view>

namespace pelm::detail {

inline constexpr std::u16string_view kDateTimePattern = u"yyyy-mm-ddThh:mm:ss";
inline constexpr std::u16string_view kTimePattern = u"hh:mm";

// The date and time written by one of the two patterns above; "mm" after "hh:" is the minutes.
// Any other pattern fails with a conversion error.
String FormatDate(const DateTime& date, std::u16string_view pattern);

}  // namespace pelm::detail
