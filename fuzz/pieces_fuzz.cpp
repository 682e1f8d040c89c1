// Input: a delimiter (its length from the first byte), a piece number and a new piece from the
// last bytes, and the text. Checks the piece procedures against an independent count of the
// delimiter and against each other.
#include "support.hpp"

#include <pelmxml/genlib.hpp>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Occurrences of the delimiter, found left to right without overlapping.
std::size_t Occurrences(std::u16string_view text, std::u16string_view delim) {
  std::size_t count = 0;
  for (std::size_t at = text.find(delim); at != std::u16string_view::npos;
       at = text.find(delim, at + delim.size())) {
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelm;
  using namespace pelm::GenLib;
  FuzzedDataProvider in(data, size);
  const auto nPiece = in.ConsumeIntegralInRange<std::int16_t>(-2, 40);
  const String delim = fuzz::Text(in.ConsumeBytesAsString(in.ConsumeIntegralInRange(1, 3)));
  const String piece = fuzz::Text(in.ConsumeRandomLengthString(16));
  const String text = fuzz::Text(in.ConsumeRemainingBytesAsString());
  if (delim.empty()) return 0;  // no caller passes an empty delimiter

  const std::size_t occurrences = Occurrences(text, delim);
  std::int16_t count = 0;
  const bool counted =
      fuzz::Answers({ErrorKind::Overflow}, [&] { count = PieceCount(text, delim); });
  fuzz::Require(counted == (text.empty() || occurrences < 32767), "PieceCount failed or not");
  if (!counted) return 0;
  fuzz::Require(static_cast<std::size_t>(count) == (text.empty() ? 0 : occurrences + 1),
                "PieceCount is not one more than the delimiters");
  // The piece scan finds exactly PieceCount pieces: setting the next one appends one delimiter.
  if (count < 32767) {
    fuzz::Require(SetPiece(text, delim, static_cast<std::int16_t>(count + 1), piece) ==
                      (text.empty() ? piece : text + delim + piece),
                  "the piece after the last is not appended behind one delimiter");
  }

  if (nPiece <= 0) {
    fuzz::Require(GetPiece(text, delim, nPiece).empty(), "GetPiece of no piece is not empty");
    fuzz::Require(SetPiece(text, delim, nPiece, piece) == text, "SetPiece of no piece changed");
    fuzz::Require(RemovePiece(text, delim, nPiece) == text, "RemovePiece of no piece changed");
    return 0;
  }
  // With a one-character delimiter, as the system passes, a piece without the delimiter reads
  // back as set. (A longer delimiter can overlap the end of the text and shift the pieces.)
  const String set = SetPiece(text, delim, nPiece, piece);
  if (delim.size() == 1 && piece.find(delim) == String::npos) {
    fuzz::Require(GetPiece(set, delim, nPiece) == piece, "GetPiece of SetPiece differs");
  }
  fuzz::Require(GetPiece(text, delim, nPiece).size() <= text.size(), "GetPiece grew the text");
  const String removed = RemovePiece(text, delim, nPiece);
  fuzz::Require(removed.size() <= text.size(), "RemovePiece grew the text");
  if (nPiece > count) fuzz::Require(removed == text, "RemovePiece beyond the last piece changed");
  return 0;
}
