#include "build/entities.hpp"

#include "genlib/checked.hpp"

#include <cstdint>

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

}  // namespace

void AppendEncodedEntities(String& out, View cText) {
  // The counter runs from 1 to the length and then one step further.
  if (!cText.empty())
    Add<Int16>(To16(cText.size(), "text too long to encode"), 1, "text too long to encode");
  // The four characters all lie below 64, so one mask tells them from the rest.
  constexpr std::uint64_t kReferenced = std::uint64_t{1} << u'&' | std::uint64_t{1} << u'<' |
                                        std::uint64_t{1} << u'>' | std::uint64_t{1} << u'"';
  std::size_t copied = 0;
  for (std::size_t at = 0; at < cText.size(); ++at) {
    const char16_t c = cText[at];
    if (c >= 64 || ((kReferenced >> c) & 1) == 0) continue;
    out.append(cText.substr(copied, at - copied));
    switch (c) {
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
