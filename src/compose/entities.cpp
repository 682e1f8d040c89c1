#include "compose/entities.hpp"

#include "genlib/checked.hpp"
#include "genlib/simd/kernels.hpp"

#include <cstdint>

namespace pelm::detail {
namespace {

using View = std::u16string_view;
constexpr std::size_t kNone = View::npos;

// The character a named reference stands for, or 0 when the candidate is none of the five.
char16_t NamedReferenced(View candidate) {
  if (candidate == u"&amp;") return u'&';
  if (candidate == u"&lt;") return u'<';
  if (candidate == u"&gt;") return u'>';
  if (candidate == u"&quot;") return u'"';
  if (candidate == u"&apos;") return u'\'';
  return 0;
}

// The code point of a character reference "&#N;" or "&#xH;", or 0 when the candidate is none or
// names no character: 0, a surrogate, or a number above 0x10FFFF.
char32_t CharacterReferenced(View candidate) {
  if (candidate.size() < 4 || candidate[1] != u'#') return 0;
  View digits = candidate.substr(2, candidate.size() - 3);
  const bool hex = digits.front() == u'x';
  if (hex) digits.remove_prefix(1);
  if (digits.empty()) return 0;
  char32_t code = 0;
  for (const char16_t c : digits) {
    std::uint32_t digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (hex && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (hex && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return 0;
    }
    code = code * (hex ? 16 : 10) + digit;
    if (code > 0x10FFFF) return 0;  // also keeps the digits that follow from overflowing
  }
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  return code;
}

// Appends what the candidate, an "&" up to the first ";" after it, stands for: its character, or
// the candidate as written.
void AppendReferenced(String& out, View candidate) {
  if (const char16_t ch = NamedReferenced(candidate)) {
    out.push_back(ch);
  } else if (const char32_t code = CharacterReferenced(candidate)) {
    if (code > 0xFFFF) {
      out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  } else {
    out.append(candidate);
  }
}

// The index of the first of the four characters from `from` on, or the length of the text.
std::size_t FindReferenced(View text, std::size_t from) {
  return simd::FindAnyOf<u'&', u'<', u'>', u'"'>(text.data(), from, text.size());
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

void AppendDecodedEntities(String& out, View cText) {
  std::size_t amp = cText.find(u'&');
  if (amp == kNone) {
    out.append(cText);
    return;
  }
  std::size_t done = 0;        // characters already dealt with
  bool semicolonsLeft = true;  // once a search for ";" fails, later ones would too
  for (; amp != kNone; amp = cText.find(u'&', done)) {
    out.append(cText.substr(done, amp - done));
    const std::size_t semicolon = semicolonsLeft ? cText.find(u';', amp + 1) : kNone;
    if (semicolon == kNone) {
      semicolonsLeft = false;
      out.push_back(u'&');
      done = amp + 1;
      continue;
    }
    AppendReferenced(out, cText.substr(amp, semicolon - amp + 1));
    done = semicolon + 1;
  }
  out.append(cText.substr(done));
}

String DecodeEntities(View cText) {
  String out;
  out.reserve(cText.size());  // decoding never lengthens the text
  AppendDecodedEntities(out, cText);
  return out;
}

}  // namespace pelm::detail
