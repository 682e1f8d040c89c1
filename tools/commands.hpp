#pragma once

#include <string>
#include <vector>

namespace pelmcli {

// Each command takes the arguments after its name and returns the exit status. Usage and input
// errors are thrown as CliError, component failures as pelm::Error.
int RunBuild(const std::vector<std::string>& args);
int RunParse(const std::vector<std::string>& args);
int RunQuery(const std::vector<std::string>& args);

}  // namespace pelmcli
