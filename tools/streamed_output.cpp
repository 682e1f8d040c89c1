/*
 * Bytes collect in one buffer, which goes to standard output when the next request does not fit.
 */
#include "streamed_output.hpp"

#include "output_file.hpp"

#include <algorithm>

namespace pelmcli {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

}  // namespace

char* StreamedOutput::Room(std::size_t bytes) {
  if (capacity_ - size_ < bytes) {
    Flush();
    // The flush has emptied the buffer, so it can be replaced without copying.
    if (capacity_ < bytes) {
      capacity_ = std::max(kChunk, bytes);
      buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    }
  }
  return buffer_.get() + size_;
}

void StreamedOutput::Flush() {
  WriteOutput("", std::string_view(buffer_.get(), size_));
  size_ = 0;
}

}  // namespace pelmcli
