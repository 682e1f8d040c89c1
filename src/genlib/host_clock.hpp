#pragma once

#include <pelmxml/clock.hpp>

#if !defined(_WIN32)
#include <ctime>
#endif

namespace pelm::detail {

#if !defined(_WIN32)
// The host clock's answers for a given moment, under the process's current TZ setting.
DateTime LocalDateAt(std::time_t moment);
TimeZoneInfo TimeZoneAt(std::time_t moment);
#endif

}  // namespace pelm::detail
