// Input: any bytes. Decoding either refuses them or gives text that encodes back to the same
// bytes; encoding any text and decoding it again changes nothing but unpaired surrogates.
#include "support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelm;
  const std::string_view bytes = fuzz::Bytes(data, size);
  String text;
  if (fuzz::Answers({ErrorKind::Conversion}, [&] { text = FromUtf8(bytes); })) {
    fuzz::Require(ToUtf8(text) == bytes, "decoded UTF-8 does not encode back to its bytes");
  }
  const String units = fuzz::Text(bytes);
  const String again = FromUtf8(ToUtf8(units));
  fuzz::Require(again.size() == units.size(), "encoding changed the number of code units");
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bool surrogate = units[i] >= 0xD800 && units[i] <= 0xDFFF;
    fuzz::Require(again[i] == units[i] || (surrogate && again[i] == 0xFFFD),
                  "encoding changed a code unit that is no unpaired surrogate");
  }
  return 0;
}
