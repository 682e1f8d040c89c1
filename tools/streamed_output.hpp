#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace pelmcli {

// Standard output written while it is produced, a chunk at a time, so that a large result is
// never held whole. Throws CliError when a write fails.
class StreamedOutput {
 public:
  // Room for `bytes` more bytes at the end of what is held; what is held goes out first when
  // they would not fit.
  char* Room(std::size_t bytes);
  // The bytes written into the room up to `end` belong to the output.
  void Wrote(const char* end) noexcept { size_ = static_cast<std::size_t>(end - buffer_.get()); }
  void Append(std::string_view text) {
    char* room = Room(text.size());
    std::memcpy(room, text.data(), text.size());
    Wrote(room + text.size());
  }
  void Flush();

 private:
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace pelmcli
