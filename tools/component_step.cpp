/*
 * Turns a component error into a CliError; the unsigned cast shows a status of -1 as 0xFFFFFFFF.
 */
#include "component_step.hpp"

#include <cstdint>
#include <cstdio>

namespace pelmcli {

CliError ComponentFailure(const std::string& where, const pelm::Error& error) {
  char status[16];
  std::snprintf(status, sizeof status, "0x%08X", static_cast<std::uint32_t>(error.status()));
  return CliError(where + ": " + error.what() + " (status " + status + ")");
}

}  // namespace pelmcli
