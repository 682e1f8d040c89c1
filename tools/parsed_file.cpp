#include "parsed_file.hpp"

#include "cli_error.hpp"
#include "component_step.hpp"
#include "text_file.hpp"

#include <cstdio>

namespace pelmcli {
namespace {

// A malformed byte or an encoding not read as file:line, what it is and the byte offset in the
// file; the file's other failures as they are.
[[noreturn]] void ThrowInputFailure(const std::string& name, const pelm::Error& error) {
  const pelm::ErrorContext& where = error.context();
  if (error.kind() == pelm::ErrorKind::Conversion && where.byteOffset && where.inputLine) {
    throw CliError(name + ":" + std::to_string(*where.inputLine) + ": " + error.detail() +
                   " at byte offset " + std::to_string(*where.byteOffset));
  }
  // The file could not be opened or read: the detail says which, and why.
  if (error.kind() == pelm::ErrorKind::InvalidArgument)
    throw CliError(name + ": " + error.detail());
  throw ComponentFailure(name, error);
}

}  // namespace

void ParseFile(pelm::PELMXML& xml, const std::string& path) {
  RequireFileName(path);
  const std::string name = DisplayName(path);
  xml.ClearInput();
  try {
    // Standard input is read from where it stands, whatever it is (a pipe, a socket, a file a
    // program before has read part of), which opening it again by a name would not do.
    if (path == "-") {
      xml.AddInputStream(stdin);
    } else {
      xml.AddInputFile(path);
    }
  } catch (const pelm::Error& error) {
    ThrowInputFailure(name, error);
  }
  ComponentStep(name, [&] { xml.Parse(); });
}

}  // namespace pelmcli
