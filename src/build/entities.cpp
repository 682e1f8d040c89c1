#include "build/entities.hpp"

#include "genlib/checked.hpp"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelm::detail {
namespace {

using View = std::u16string_view;
constexpr std::size_t kNone = View::npos;

// The character a candidate stands for, or 0 when it is none of the four references.
char16_t Referenced(View candidate) {
  if (candidate == u"&amp;") return u'&';
  if (candidate == u"&lt;") return u'<';
  if (candidate == u"&gt;") return u'>';
  if (candidate == u"&quot;") return u'"';
  return 0;
}

// The 1-based 16-bit position of the character at index, and the position after it, where the
// next search starts: both must fit, so index 32766 (position 32767) is already too far.
void CheckPosition(std::size_t index) {
  const Int16 position = To16(index + 1, "entity position past 32767");
  Add<Int16>(position, 1, "entity position past 32767");
}

// The index of the first of the four characters from `from` on, or the length of the text.
std::size_t FindReferenced(View text, std::size_t from) {
  std::size_t at = from;
#if defined(__SSE2__)
  // Values are mostly plain: eight units at a time.
  for (; at + 8 <= text.size(); at += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16(u'&')),
                                                   _mm_cmpeq_epi16(units, _mm_set1_epi16(u'<'))),
                                      _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16(u'>')),
                                                   _mm_cmpeq_epi16(units, _mm_set1_epi16(u'"'))));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return at + (static_cast<unsigned>(__builtin_ctz(mask)) >> 1);
  }
#endif
  // The four characters all lie below 64, so one mask tells them from the rest.
  constexpr std::uint64_t kReferenced = std::uint64_t{1} << u'&' | std::uint64_t{1} << u'<' |
                                        std::uint64_t{1} << u'>' | std::uint64_t{1} << u'"';
  for (; at < text.size(); ++at) {
    const char16_t c = text[at];
    if (c < 64 && ((kReferenced >> c) & 1) != 0) return at;
  }
  return at;
}

}  // namespace

void AppendEncodedEntities(String& out, View cText) {
  // The counter runs from 1 to the length and then one step further.
  if (!cText.empty())
    Add<Int16>(To16(cText.size(), "text too long to encode"), 1, "text too long to encode");
  std::size_t copied = 0;
  for (std::size_t at = FindReferenced(cText, 0); at < cText.size();
       at = FindReferenced(cText, copied)) {
    out.append(cText.substr(copied, at - copied));
    switch (cText[at]) {
      case u'&':
        out.append(u"&amp;");
        break;
      case u'<':
        out.append(u"&lt;");
        break;
      case u'>':
        out.append(u"&gt;");
        break;
      default:
        out.append(u"&quot;");
        break;
    }
    copied = at + 1;
  }
  out.append(cText.substr(copied));
}

String EncodeEntities(View cText) {
  String out;
  out.reserve(cText.size());
  AppendEncodedEntities(out, cText);
  return out;
}

String DecodeEntities(View cText) {
  std::size_t amp = cText.find(u'&');
  if (amp == kNone) return String(cText);
  String out;
  out.reserve(cText.size());   // decoding never lengthens the text
  std::size_t done = 0;        // characters already dealt with
  bool semicolonsLeft = true;  // once a search for ";" fails, later ones would too
  for (; amp != kNone; amp = cText.find(u'&', done)) {
    CheckPosition(amp);
    out.append(cText.substr(done, amp - done));
    const std::size_t semicolon = semicolonsLeft ? cText.find(u';', amp + 1) : kNone;
    if (semicolon == kNone) {
      semicolonsLeft = false;
      out.push_back(u'&');
      done = amp + 1;
      continue;
    }
    CheckPosition(semicolon);
    const View candidate = cText.substr(amp, semicolon - amp + 1);
    if (const char16_t ch = Referenced(candidate)) {
      out.push_back(ch);
    } else {
      out.append(candidate);
    }
    done = semicolon + 1;
  }
  out.append(cText.substr(done));
  return out;
}

}  // namespace pelm::detail
