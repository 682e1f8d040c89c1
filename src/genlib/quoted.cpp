#include <pelmxml/genlib.hpp>

namespace pelm::GenLib {

// Quotes inside the text are kept as they are, neither doubled nor escaped.
String Quoted(std::u16string_view cText) {
  String out;
  out.reserve(cText.size() + 2);
  out.push_back(u'"');
  out.append(cText);
  out.push_back(u'"');
  return out;
}

}  // namespace pelm::GenLib
