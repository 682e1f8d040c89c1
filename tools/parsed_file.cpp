#include "parsed_file.hpp"

#include "cli_error.hpp"
#include "component_step.hpp"
#include "text_file.hpp"

namespace pelmcli {

void ParseFile(pelm::PELMXML& xml, const std::string& path) {
  if (path.empty()) throw CliError("command line: a file name is empty");
  const std::string name = DisplayName(path);
  try {
    xml.ClearInput();
    // Standard input is read a piece at a time too, through the name the system gives it.
    xml.AddInputFile(path == "-" ? "/dev/stdin" : path);
  } catch (const pelm::Error& error) {
    const pelm::ErrorContext& where = error.context();
    if (error.kind() == pelm::ErrorKind::Conversion && where.byteOffset && where.inputLine) {
      throw CliError(name + ":" + std::to_string(*where.inputLine) +
                     ": malformed UTF-8 at byte offset " + std::to_string(*where.byteOffset));
    }
    // The file could not be opened or read: the detail says which, and why.
    if (error.kind() == pelm::ErrorKind::InvalidArgument)
      throw CliError(name + ": " + error.detail());
    throw ComponentFailure(name, error);
  }
  ComponentStep(name, [&] { xml.Parse(); });
}

}  // namespace pelmcli
