/*
 * Turns a command's argument list into flags, option values, operands and range-checked numbers,
 * with bad input ending in a thrown CliError. One cursor moves through the list, and a matcher
 * advances it only when it accepts the argument. A caller loops while More() is true, tries Flag
 * and Option first, and leaves Operand for last, since it rejects whatever still looks like an
 * option.
 */
#include "arguments.hpp"

#include "cli_error.hpp"

#include <pelmxml/error.hpp>

#include <charconv>

namespace pelmcli {

Arguments::Arguments(std::string command, std::vector<std::string> args)
    : command_(std::move(command)), args_(std::move(args)) {}

// Must return true before each Flag, Option or Operand call, as those index the list without a
// bounds check. Only the first "--" is swallowed; a later one is an ordinary operand.
bool Arguments::More() {
  if (!operandsOnly_ && next_ < args_.size() && args_[next_] == "--") {
    operandsOnly_ = true;
    ++next_;
  }
  return next_ < args_.size();
}

bool Arguments::Flag(std::string_view name) {
  if (operandsOnly_ || args_[next_] != name) return false;
  ++next_;
  return true;
}

std::optional<std::string> Arguments::Option(std::string_view name) {
  if (operandsOnly_) return std::nullopt;
  const std::string& arg = args_[next_];
  if (arg == name) {
    // The next argument is taken whatever it looks like, even "--" or another option.
    if (next_ + 1 >= args_.size()) Fail("option " + arg + " needs a value");
    next_ += 2;
    return args_[next_ - 1];
  }
  // The '=' check keeps "--count" from matching "--counter=5"; "--count=5" yields "5" and
  // "--count=" an empty value.
  if (name.starts_with("--") && arg.size() > name.size() && arg.starts_with(name) &&
      arg[name.size()] == '=') {
    ++next_;
    return arg.substr(name.size() + 1);
  }
  return std::nullopt;
}

std::string Arguments::Operand() {
  const std::string& arg = args_[next_];
  // A negative number such as "-5" is refused here too, unless "--" came before it.
  if (!operandsOnly_ && arg.size() > 1 && arg[0] == '-') {
    Fail("unknown option \"" + arg + "\"");
  }
  ++next_;
  return arg;
}

void Arguments::Fail(const std::string& problem) const { throw UsageError(command_, problem); }

CliError UsageError(const std::string& command, const std::string& problem) {
  return CliError("command line: " + command + ": " + problem + " (see pelmxml " + command +
                  " --help)");
}

pelm::String FromArgument(const std::string& text) {
  try {
    return pelm::FromUtf8(text);
  } catch (const pelm::Error&) {
    throw CliError("command line: \"" + text + "\": malformed UTF-8");
  }
}

namespace {

template <typename Number>
Number ToNumber(const Arguments& args, std::string_view option, const std::string& text,
                Number lowest, Number highest) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" parses as 12 but leaves stop
  // short of end and is refused.
  if (text.empty() || error != std::errc() || stop != end || value < lowest || value > highest) {
    args.Fail("option " + std::string(option) + " needs a whole number from " +
              std::to_string(lowest) + " to " + std::to_string(highest) + ", not \"" + text + "\"");
  }
  return value;
}

}  // namespace

std::int16_t ToInt16(const Arguments& args, std::string_view option, const std::string& text,
                     std::int16_t lowest, std::int16_t highest) {
  return ToNumber(args, option, text, lowest, highest);
}

std::int32_t ToInt32(const Arguments& args, std::string_view option, const std::string& text,
                     std::int32_t lowest, std::int32_t highest) {
  return ToNumber(args, option, text, lowest, highest);
}

}  // namespace pelmcli
