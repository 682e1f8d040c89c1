#include <pelmxml/genlib.hpp>

#include "genlib/checked.hpp"

#include <cstddef>
#include <optional>

namespace pelm::GenLib {
namespace {

using View = std::u16string_view;
constexpr std::size_t kNone = View::npos;

// The scan runs over the text followed by one delimiter. That text is never built: an occurrence
// lies either wholly inside the text, or starts within its last characters and runs on into the
// appended delimiter (possible only for delimiters of two or more characters).
class PieceScan {
 public:
  PieceScan(View text, View delim) : text_(text), delim_(delim) {}

  // Start of the first occurrence at or after `from` in text + delim, or kNone.
  std::size_t Find(std::size_t from) const {
    const std::size_t n = text_.size();
    const std::size_t d = delim_.size();
    if (from > n) return kNone;  // fewer than d characters remain
    const std::size_t inside = text_.find(delim_, from);
    if (inside != kNone) return inside;
    const std::size_t straddleStart = n + 1 > d ? n + 1 - d : 0;
    for (std::size_t p = straddleStart > from ? straddleStart : from; p < n; ++p) {
      if (RunsIntoAppended(p)) return p;
    }
    return n;  // the appended delimiter itself
  }

  struct Piece {
    std::size_t start;  // first character of the piece
    std::size_t end;    // where the delimiter that closes it begins
  };

  // The piece numbered nPiece (1 or more), or the number of pieces when there are fewer.
  struct Outcome {
    std::optional<Piece> found;
    std::int32_t count = 0;
  };

  Outcome Run(std::int16_t nPiece) const {
    Outcome outcome;
    std::size_t start = 0;
    for (;;) {
      const std::size_t p = Find(start);
      if (p == kNone) return outcome;
      if (++outcome.count == nPiece) {
        outcome.found = Piece{start, p};
        return outcome;
      }
      start = p + delim_.size();
    }
  }

 private:
  // Whether text[p..] followed by the delimiter starts with the delimiter, for p inside the
  // delimiter's length from the end of the text.
  bool RunsIntoAppended(std::size_t p) const {
    const std::size_t tail = text_.size() - p;
    return text_.substr(p) == delim_.substr(0, tail) &&
           delim_.substr(tail) == delim_.substr(0, delim_.size() - tail);
  }

  View text_;
  View delim_;
};

String Join(View a, View b, View c) {
  String out;
  out.reserve(a.size() + b.size() + c.size());
  out.append(a).append(b).append(c);
  return out;
}

}  // namespace

// An empty delimiter divides nothing: a non-empty text is a single piece.
std::int16_t PieceCount(View cText, View cDelim) {
  if (cText.empty()) return 0;
  if (cDelim.empty()) return 1;
  std::int16_t count = 1;
  for (std::size_t p = cText.find(cDelim); p != kNone; p = cText.find(cDelim, p + cDelim.size())) {
    detail::Increment(count, "more than 32767 pieces");
  }
  return count;
}

String GetPiece(View cText, View cDelim, std::int16_t nPiece) {
  if (nPiece <= 0) return {};
  if (cDelim.empty()) return nPiece == 1 ? String(cText) : String();
  const auto outcome = PieceScan(cText, cDelim).Run(nPiece);
  if (!outcome.found) return {};
  return String(cText.substr(outcome.found->start, outcome.found->end - outcome.found->start));
}

String SetPiece(View cText, View cDelim, std::int16_t nPiece, View cNewPiece) {
  if (nPiece <= 0) return String(cText);
  if (cDelim.empty()) return nPiece == 1 ? String(cNewPiece) : String(cText);
  const auto outcome = PieceScan(cText, cDelim).Run(nPiece);
  if (outcome.found) {
    return Join(cText.substr(0, outcome.found->start), cNewPiece, cText.substr(outcome.found->end));
  }
  const std::size_t missing = static_cast<std::size_t>(nPiece - outcome.count);
  String out;
  out.reserve(cText.size() + missing * cDelim.size() + cNewPiece.size());
  out.append(cText);
  for (std::size_t i = 0; i < missing; ++i) out.append(cDelim);
  out.append(cNewPiece);
  return out;
}

String RemovePiece(View cText, View cDelim, std::int16_t nPiece) {
  if (nPiece <= 0) return String(cText);
  if (cDelim.empty()) return nPiece == 1 ? String() : String(cText);
  const auto outcome = PieceScan(cText, cDelim).Run(nPiece);
  if (!outcome.found) return String(cText);
  // The piece goes together with the delimiter that closed it.
  const std::size_t after = outcome.found->end + cDelim.size();
  const View rest = after < cText.size() ? cText.substr(after) : View();
  String out;
  out.reserve(outcome.found->start + rest.size());
  out.append(cText.substr(0, outcome.found->start)).append(rest);
  if (View(out).ends_with(cDelim)) out.resize(out.size() - cDelim.size());
  return out;
}

}  // namespace pelm::GenLib
