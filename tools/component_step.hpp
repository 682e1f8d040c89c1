#pragma once

#include "cli_error.hpp"

#include <pelmxml/error.hpp>

#include <cstdint>
#include <cstdio>
#include <string>

namespace pelmcli {

// Runs calls into the component; a failure becomes one line with where it happened, the
// component's description and its status.
template <typename Calls>
void ComponentStep(const std::string& where, Calls&& calls) {
  try {
    calls();
  } catch (const pelm::Error& error) {
    char status[16];
    std::snprintf(status, sizeof status, "0x%08X", static_cast<std::uint32_t>(error.status()));
    throw CliError(where + ": " + error.what() + " (status " + status + ")");
  }
}

}  // namespace pelmcli
