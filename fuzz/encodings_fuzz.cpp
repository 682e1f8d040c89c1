// Input: any bytes, a received message in each encoding other than UTF-8: after a UTF-16 byte
// order mark of either order, and after a declaration of ISO-8859-1, US-ASCII and windows-1252.
// Handed over whole or from a stream, they give the lines that iconv's reading of them split at
// each LF (as fuzz::ReceivedLine) gives, each stored as AddInput stores it; or, at the first
// byte that iconv reads as no character, the error at its offset, line and position, and no
// line at all.
#include "parse/input_lines.hpp"
#include "support.hpp"

#include <iconv.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace pelm;

struct Reading {
  String text;
  std::optional<std::size_t> malformed;  // the offset in the bytes read
};

// The bytes from iconv's reading in `encoding` as 16-bit text, up to the first that is none.
Reading ReadWithIconv(std::string_view bytes, const char* encoding) {
  const iconv_t converter = iconv_open("UTF-16LE", encoding);
  fuzz::Require(converter != reinterpret_cast<iconv_t>(-1), "iconv knows the encoding");
  std::string in(bytes);
  std::string out(bytes.size() * 2 + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const bool whole = iconv(converter, &from, &inLeft, &to, &outLeft) == 0;
  iconv_close(converter);
  Reading reading;
  for (const char* unit = out.data(); unit < to; unit += 2) {
    reading.text.push_back(static_cast<char16_t>(static_cast<unsigned char>(unit[0]) |
                                                 static_cast<unsigned char>(unit[1]) << 8));
  }
  if (!whole) reading.malformed = bytes.size() - inLeft;
  return reading;
}

void Check(std::string_view message, std::size_t skipped, const char* encoding) {
  const Reading reading = ReadWithIconv(message.substr(skipped), encoding);
  detail::InputLines expected;
  expected.AddInput(u"before");
  std::size_t start = 0;
  for (std::size_t end; (end = reading.text.find(u'\n', start)) != String::npos; start = end + 1) {
    expected.AddInput(
        fuzz::ReceivedLine(std::u16string_view(reading.text.data() + start, end - start), true));
  }
  const auto fail = [&](const Error& error) {
    fuzz::Require(reading.malformed.has_value(), "iconv's reading refused");
    fuzz::Require(
        error.context().byteOffset == static_cast<std::int64_t>(skipped + *reading.malformed),
        "the offset of the malformed byte");
    fuzz::Require(error.context().inputLine == expected.Count() + 1 &&
                      error.context().inputPosition ==
                          static_cast<std::int32_t>(reading.text.size() - start + 1),
                  "the line and position of the malformed byte");
  };
  if (!reading.malformed && start < reading.text.size())
    expected.AddInput(std::u16string_view(reading.text).substr(start));

  detail::InputLines whole;
  whole.AddInput(u"before");
  detail::InputLines streamed;
  streamed.AddInput(u"before");
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(
      fmemopen(const_cast<char*>(message.data()), message.size(), "rb"), &std::fclose);
  for (detail::InputLines* store : {&whole, &streamed}) {
    try {
      if (store == &whole) {
        store->AddInputBytes(message);
      } else {
        store->AddInputStream(stream.get());
      }
      fuzz::Require(!reading.malformed, "a byte iconv reads as no character accepted");
    } catch (const Error& error) {
      if (error.kind() != ErrorKind::Conversion) fuzz::Fail(error.what());
      fail(error);
      fuzz::Require(store->Count() == 1, "lines added before the malformed byte");
      continue;
    }
    fuzz::Require(store->Count() == expected.Count(), "the number of lines added");
    for (std::int32_t j = 2; j <= expected.Count(); ++j) {
      const detail::LineText got = store->Line(j);
      const detail::LineText want = expected.Line(j);
      fuzz::Require(got.wide == want.wide && got.ToString() == want.ToString(),
                    "a line differs from iconv's reading");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(pelm::fuzz::Bytes(data, size));
  Check("\xFF\xFE" + bytes, 2, "UTF-16LE");
  Check("\xFE\xFF" + bytes, 2, "UTF-16BE");
  for (const char* encoding : {"ISO-8859-1", "US-ASCII", "windows-1252"}) {
    const std::string declaration =
        std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>";
    Check(declaration + bytes, 0, encoding);
  }
  return 0;
}
