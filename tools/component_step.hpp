#pragma once

#include "cli_error.hpp"

#include <pelmxml/error.hpp>

#include <string>

namespace pelmcli {

// A failure of the component as one line: where it happened, its description and its status.
CliError ComponentFailure(const std::string& where, const pelm::Error& error);

// Runs calls into the component; a failure becomes a ComponentFailure at `where`.
template <typename Calls>
void ComponentStep(const std::string& where, Calls&& calls) {
  try {
    calls();
  } catch (const pelm::Error& error) {
    throw ComponentFailure(where, error);
  }
}

}  // namespace pelmcli
