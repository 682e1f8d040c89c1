#pragma once

#include "cli_error.hpp"

#include <pelmxml/text.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmcli {

// Walks the arguments of one command. Options may come before, between or after the operands;
// "--" ends the options, and "-" alone is an operand (standard input).
class Arguments {
 public:
  Arguments(std::string command, std::vector<std::string> args);

  bool More();
  bool Flag(std::string_view name);
  // "NAME VALUE", or "NAME=VALUE" for a long option.
  std::optional<std::string> Option(std::string_view name);
  // Takes the current argument as an operand; an unknown option is an error.
  std::string Operand();

  [[noreturn]] void Fail(const std::string& problem) const;

 private:
  std::string command_;
  std::vector<std::string> args_;
  std::size_t next_ = 0;
  bool operandsOnly_ = false;
};

// A usage error of the command: "command line: COMMAND: PROBLEM (see pelmxml COMMAND --help)".
CliError UsageError(const std::string& command, const std::string& problem);

// An argument as component text; malformed UTF-8 is a usage error.
pelm::String FromArgument(const std::string& text);

// The option's value as a whole number from lowest to highest; anything else is a usage error
// that names the option and the range.
std::int16_t ToInt16(const Arguments& args, std::string_view option, const std::string& text,
                     std::int16_t lowest, std::int16_t highest);
std::int32_t ToInt32(const Arguments& args, std::string_view option, const std::string& text,
                     std::int32_t lowest, std::int32_t highest);

}  // namespace pelmcli
