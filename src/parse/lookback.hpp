#pragma once

#include <cstddef>
#include <cstdint>

namespace pelm::detail {

constexpr bool IsWhite(std::int32_t c) {
  // one bit of a word for each of the four, so that the test does not branch
  constexpr std::uint64_t kWhite = 1ull << u' ' | 1ull << u'\t' | 1ull << u'\r' | 1ull << u'\n';
  return static_cast<std::uint32_t>(c) <= u' ' && (kWhite >> c & 1) != 0;
}

// What the tag rules look back on: the last character that is not a space, the last that is not
// white space, and the last four characters, kept from a tag's "<" on (between tags nothing looks
// back). A line end is an LF among the last four, so that no "-->", "]]>" or "?>" runs over it,
// and no character to the other two.
//
// Take() is the one rule; the runs a fast path passes over are taken as Take() would take each
// of their characters, but for what no rule reads before the next "<": in a start tag or the
// name of a tag not begun with "<?" the last four, in an instruction, comment or CDATA section
// the other two.
class Lookback {
 public:
  static constexpr std::int32_t kNoChar = -1;

  std::int32_t NotSpace() const noexcept { return notSpace_; }
  std::int32_t NotWhite() const noexcept { return notWhite_; }
  std::uint64_t Recent() const noexcept { return recent_; }

  void Take(std::int32_t c) noexcept {
    if (c != u' ') notSpace_ = c;
    if (!IsWhite(c)) notWhite_ = c;
    recent_ = recent_ << 16 | static_cast<std::uint16_t>(c);
  }
  void TakeLineEnd() noexcept { recent_ = recent_ << 16 | u'\n'; }
  // The characters of an opener are no part of its closer: "<!-->" closes nothing.
  void ForgetRecent() noexcept { recent_ = 0; }

  // A character of a name or start tag that is neither a space nor white space.
  void TakeInTag(std::int32_t c) noexcept { notSpace_ = notWhite_ = c; }
  // The characters [first, last) of a name or start tag.
  template <class Ch>
  void TakeRunInTag(const Ch* first, const Ch* last) noexcept {
    notSpace_ = NotSpaceWith(first, last);
    notWhite_ = NotWhiteWith(first, last);
  }
  // The same where only the last non-space is read before the next "<": at a tag's ">", with a
  // character that is not a space or with a run.
  void TakeNotSpaceAtTagEnd(std::int32_t c) noexcept { notSpace_ = c; }
  template <class Ch>
  void TakeRunAtTagEnd(const Ch* first, const Ch* last) noexcept {
    notSpace_ = NotSpaceWith(first, last);
  }
  // The characters [first, last) of an instruction, comment or CDATA section.
  template <class Ch>
  void TakeRunInMarkup(const Ch* first, const Ch* last) noexcept {
    recent_ = RecentWith(first, last);
  }

  // What NotSpace(), NotWhite() and Recent() would be with [first, last) taken.
  template <class Ch>
  std::int32_t NotSpaceWith(const Ch* first, const Ch* last) const noexcept {
    while (last != first) {
      if (*--last != u' ') return *last;
    }
    return notSpace_;
  }
  template <class Ch>
  std::int32_t NotWhiteWith(const Ch* first, const Ch* last) const noexcept {
    while (last != first) {
      if (!IsWhite(*--last)) return *last;
    }
    return notWhite_;
  }
  template <class Ch>
  std::uint64_t RecentWith(const Ch* first, const Ch* last) const noexcept {
    std::uint64_t recent = recent_;
    for (const Ch* at = last - first >= 4 ? last - 4 : first; at < last; ++at)
      recent = recent << 16 | static_cast<std::uint16_t>(*at);
    return recent;
  }

 private:
  std::int32_t notSpace_ = kNoChar;
  std::int32_t notWhite_ = kNoChar;
  std::uint64_t recent_ = 0;
};

}  // namespace pelm::detail
