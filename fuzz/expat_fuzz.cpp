// Input: a received message, in the encoding its byte order mark or declaration gives. When
// libexpat finds it well-formed and it declares nothing the object does not read, the object
// must read it as libexpat does: every element found by its path and ordinal, with the same
// elements inside it, attributes and text.
#include "parse/expat_reference.hpp"
#include "support.hpp"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(pelm::fuzz::Bytes(data, size));
  const pelm::testing::ExpatReference reference(text, nullptr);
  if (!reference.comparable()) return 0;
  pelm::PELMXML object;
  object.AddInputBytes(text);
  object.Parse();
  const std::string difference = pelm::testing::FirstDifference(reference, object);
  if (!difference.empty()) pelm::fuzz::Fail(difference.c_str());
  return 0;
}
