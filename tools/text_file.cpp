/*
 * Reads the whole input as bytes first, then cuts it into lines and converts each one by itself,
 * so that a conversion failure can be reported with its line number.
 */
#include "text_file.hpp"

#include "cli_error.hpp"

#include <pelmxml/error.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace pelmcli {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string ReadBytes(const std::string& path) {
  RequireFileName(path);
  // Stays empty for standard input, which is therefore not closed here.
  std::unique_ptr<std::FILE, FileCloser> owned;
  std::FILE* file = stdin;
  if (path != "-") {
    owned.reset(std::fopen(path.c_str(), "rb"));
    if (!owned) throw CliError(path + ": cannot open: " + std::strerror(errno));
    file = owned.get();
  }
  std::string bytes;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  // A read of zero bytes means either the end or a failure, and only this test tells them apart.
  if (std::ferror(file))
    throw CliError(DisplayName(path) + ": cannot read: " + std::strerror(errno));
  return bytes;
}

}  // namespace

std::string DisplayName(const std::string& path) { return path == "-" ? "standard input" : path; }

std::vector<pelm::String> ReadTextLines(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  const std::string_view text(bytes);
  // The mark is skipped by moving the start, not by cutting it off, so reported offsets still
  // count its three bytes.
  std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  std::vector<pelm::String> lines;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // For "a\r\nb" the first line has end 2 and next 3, and loses its CR; the second has end and
    // next both 4. Equal values mean that no LF was found, and a CR there is kept as text.
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (next != end && line.ends_with('\r')) line.remove_suffix(1);
    try {
      lines.push_back(pelm::FromUtf8(line));
    } catch (const pelm::Error& error) {
      // Lines already stored number one less than the failing line, and the error's offset counts
      // from the start of that line.
      throw CliError(DisplayName(path) + ":" + std::to_string(lines.size() + 1) +
                     ": malformed UTF-8 at byte offset " +
                     std::to_string(start + error.context().byteOffset.value_or(0)));
    }
    start = next;
  }
  return lines;
}

}  // namespace pelmcli
