/*
 * Attaches the input position to an overflow error before throwing; never returns.
 */
#include "parse/table_builder.hpp"

namespace pelm::detail {

void FailAt(std::int32_t line, std::int32_t pos, const char* what) {
  Error error(ErrorKind::Overflow, what);
  error.AtInput(line, pos);
  throw error;
}

}  // namespace pelm::detail
