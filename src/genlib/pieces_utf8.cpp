// The UTF-8 forms of the piece procedures and of Quoted: each converts its text and calls the
// 16-bit form.
#include <pelmxml/genlib.hpp>

#include "genlib/utf8.hpp"

namespace pelm::GenLib {

using detail::FromUtf8Argument;

// Every function here works the same way: each text argument goes through FromUtf8Argument with
// its parameter's name, and the 16-bit results select the overload of the same name, so no wrapper
// calls itself. That overload does the work. Text results go back through ToUtf8, while counts and
// piece numbers pass through unchanged.
std::int16_t PieceCount(std::string_view cText, std::string_view cDelim) {
  return PieceCount(FromUtf8Argument(cText, "cText"), FromUtf8Argument(cDelim, "cDelim"));
}

std::string GetPiece(std::string_view cText, std::string_view cDelim, std::int16_t nPiece) {
  return ToUtf8(
      GetPiece(FromUtf8Argument(cText, "cText"), FromUtf8Argument(cDelim, "cDelim"), nPiece));
}

std::string SetPiece(std::string_view cText, std::string_view cDelim, std::int16_t nPiece,
                     std::string_view cNewPiece) {
  return ToUtf8(SetPiece(FromUtf8Argument(cText, "cText"), FromUtf8Argument(cDelim, "cDelim"),
                         nPiece, FromUtf8Argument(cNewPiece, "cNewPiece")));
}

std::string RemovePiece(std::string_view cText, std::string_view cDelim, std::int16_t nPiece) {
  return ToUtf8(
      RemovePiece(FromUtf8Argument(cText, "cText"), FromUtf8Argument(cDelim, "cDelim"), nPiece));
}

std::string Quoted(std::string_view cText) {
  // The quotes are added in 16-bit form, before the conversion back.
  return ToUtf8(Quoted(FromUtf8Argument(cText, "cText")));
}

}  // namespace pelm::GenLib
