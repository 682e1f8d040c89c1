// Input: any text. Encoding fails exactly at its length limit, decoding the encoding of a text
// gives it back, and decoding, which never fails, never makes a text longer.
#include "support.hpp"

#include "compose/entities.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelm;
  const String text = fuzz::Text(fuzz::Bytes(data, size));
  String encoded;
  const bool fits = text.size() < 32767;
  fuzz::Require(
      fuzz::Answers({ErrorKind::Overflow}, [&] { encoded = detail::EncodeEntities(text); }) == fits,
      "EncodeEntities failed below its limit or passed it");
  if (fits) fuzz::Require(detail::DecodeEntities(encoded) == text, "decoding the encoding differs");
  fuzz::Require(detail::DecodeEntities(text).size() <= text.size(),
                "decoding made the text longer");
  return 0;
}
