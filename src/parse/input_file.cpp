// A received message read from a file or a stream a piece at a time, so that only the store holds
// it whole.
#include "parse/input_lines.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace pelm::detail {
namespace {

constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

[[noreturn]] void ThrowFileError(const char* what, int error) {
  throw Error(ErrorKind::InvalidArgument, std::string(what) + ": " + std::strerror(error))
      .FromSystem(error);
}

}  // namespace

void InputLines::AddInputFile(const std::string& path) {
  try {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) ThrowFileError("cannot open", errno);
    AddInputStream(file.get());
  } catch (Error& e) {
    e.ForFile(path);
    throw;
  }
}

void InputLines::AddInputStream(std::FILE* stream) {
  const Mark mark = Save();
  try {
    std::size_t capacity = kPieceBytes;
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    // What the piece before left: in UTF-8 the start of a line it did not end, in another
    // encoding the start of a character it cut, its line being in `decoded`.
    std::size_t kept = 0;
    std::int64_t offset = 0;
    std::optional<Encoding> encoding;
    std::string decoded;
    for (;;) {
      if (kept == capacity) {
        // A line longer than the buffer: room for twice as much.
        auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
        std::memcpy(larger.get(), buffer.get(), kept);
        buffer = std::move(larger);
        capacity *= 2;
      }
      const std::size_t wanted = capacity - kept;
      const std::size_t got = std::fread(buffer.get() + kept, 1, wanted, stream);
      if (std::ferror(stream)) ThrowFileError("cannot read", errno);
      const bool last = got < wanted;
      std::string_view text(buffer.get(), kept + got);
      if (!encoding) {
        const MessageStart start = BeginBytes(text);
        encoding = start.encoding;
        text.remove_prefix(start.byteOrderMark);
        offset = static_cast<std::int64_t>(start.byteOrderMark);
      }
      const std::size_t used = *encoding == Encoding::Utf8
                                   ? AddLines(text, offset, last)
                                   : AddDecoded(text, *encoding, offset, last, decoded);
      if (last) break;
      kept = text.size() - used;
      std::memmove(buffer.get(), text.data() + used, kept);
      offset += static_cast<std::int64_t>(used);
    }
  } catch (...) {
    Restore(mark);
    throw;
  }
}

}  // namespace pelm::detail
