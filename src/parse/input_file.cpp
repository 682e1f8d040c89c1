// A received message read from a file or a stream a piece at a time, so that only the store holds
// it whole.
#include "parse/input_lines.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    std::size_t kept = 0;  // the start of a line that the piece before did not end
    std::int64_t offset = 0;
    bool first = true;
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
      if (first) {
        first = false;
        if (text.starts_with("\xEF\xBB\xBF")) {
          text.remove_prefix(3);
          offset = 3;
        }
      }
      const std::size_t used = AddLines(text, offset, last);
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
