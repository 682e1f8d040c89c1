// Input: any bytes, a received message read as UTF-8. Handed over whole, they give the lines that
// splitting them at each LF (as fuzz::ReceivedLine), dropping a leading byte order mark and
// decoding each line give, each stored alike; or, when a line is malformed, the error of the
// first malformed byte at its offset, and no line at all.
#include "parse/input_lines.hpp"
#include "support.hpp"

#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelm;
  const std::string_view bytes = fuzz::Bytes(data, size);
  if (!fuzz::ReadAsUtf8(bytes)) return 0;
  detail::InputLines lines;
  std::optional<std::int64_t> malformed;
  for (std::size_t start = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
       start < bytes.size() && !malformed;) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    const std::string_view line =
        fuzz::ReceivedLine(bytes.substr(start, end - start), end < bytes.size());
    fuzz::Answers({ErrorKind::Conversion}, [&] {
      try {
        lines.AddInput(FromUtf8(line));
      } catch (const Error& error) {
        malformed = static_cast<std::int64_t>(start) + error.context().byteOffset.value_or(-1);
        throw;
      }
    });
    start = end + 1;
  }
  detail::InputLines whole;
  whole.AddInput(u"before");
  const bool added = fuzz::Answers({ErrorKind::Conversion}, [&] {
    try {
      whole.AddInputBytes(bytes);
    } catch (const Error& error) {
      fuzz::Require(error.context().byteOffset == malformed, "the offset of the malformed byte");
      throw;
    }
  });
  fuzz::Require(added == !malformed, "malformed UTF-8 accepted, or good UTF-8 refused");
  fuzz::Require(whole.Count() == 1 + (added ? lines.Count() : 0), "the number of lines added");
  for (std::int32_t j = 1; added && j <= lines.Count(); ++j) {
    const detail::LineText got = whole.Line(j + 1);
    const detail::LineText expected = lines.Line(j);
    fuzz::Require(got.wide == expected.wide && got.ToString() == expected.ToString(),
                  "a line differs from the same line added alone");
  }
  return 0;
}
