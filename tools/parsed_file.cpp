#include "parsed_file.hpp"

#include "cli_error.hpp"
#include "component_step.hpp"
#include "text_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace pelmcli {
namespace {

constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// Malformed UTF-8 `base` bytes into the file as file:line and the byte offset in the file; the
// file's other failures as they are.
[[noreturn]] void ThrowInputFailure(const std::string& name, const pelm::Error& error,
                                    std::int64_t base) {
  const pelm::ErrorContext& where = error.context();
  if (error.kind() == pelm::ErrorKind::Conversion && where.byteOffset && where.inputLine) {
    throw CliError(name + ":" + std::to_string(*where.inputLine) +
                   ": malformed UTF-8 at byte offset " + std::to_string(base + *where.byteOffset));
  }
  // The file could not be opened or read: the detail says which, and why.
  if (error.kind() == pelm::ErrorKind::InvalidArgument)
    throw CliError(name + ": " + error.detail());
  throw ComponentFailure(name, error);
}

// Where a piece of the held bytes may end: after a line end whose next line does not start with
// what AddInputBytes would drop as a byte order mark. 0 when none is known yet.
std::size_t PieceEnd(std::string_view held) {
  for (std::size_t end = held.rfind('\n'); end != std::string_view::npos && end > 0;
       end = held.rfind('\n', end - 1)) {
    const std::string_view next = held.substr(end + 1);
    if (next.size() >= 3 && !next.starts_with("\xEF\xBB\xBF")) return end + 1;
  }
  return 0;
}

// Standard input is read from where it stands, whatever it is (a pipe, a socket, a file partly
// read), a piece of whole lines at a time, so that the message is not held twice.
void AddStandardInput(pelm::PELMXML& xml, const std::string& name) {
  std::size_t capacity = kPieceBytes;
  auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
  std::size_t held = 0;
  std::int64_t base = 0;  // bytes of standard input before the buffer
  for (bool ended = false; !ended;) {
    if (held == capacity) {
      // A line longer than the buffer: room for twice as much.
      auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
      std::memcpy(larger.get(), buffer.get(), held);
      buffer = std::move(larger);
      capacity *= 2;
    }
    held += std::fread(buffer.get() + held, 1, capacity - held, stdin);
    if (std::ferror(stdin)) throw CliError(name + ": cannot read: " + std::strerror(errno));
    ended = std::feof(stdin) != 0;
    const std::string_view bytes(buffer.get(), held);
    const std::size_t end = ended ? held : PieceEnd(bytes);
    if (end == 0) continue;
    try {
      xml.AddInputBytes(bytes.substr(0, end));
    } catch (const pelm::Error& error) {
      ThrowInputFailure(name, error, base);
    }
    std::memmove(buffer.get(), buffer.get() + end, held - end);
    held -= end;
    base += static_cast<std::int64_t>(end);
  }
}

}  // namespace

void ParseFile(pelm::PELMXML& xml, const std::string& path) {
  if (path.empty()) throw CliError("command line: a file name is empty");
  const std::string name = DisplayName(path);
  xml.ClearInput();
  if (path == "-") {
    AddStandardInput(xml, name);
  } else {
    try {
      xml.AddInputFile(path);
    } catch (const pelm::Error& error) {
      ThrowInputFailure(name, error, 0);
    }
  }
  ComponentStep(name, [&] { xml.Parse(); });
}

}  // namespace pelmcli
