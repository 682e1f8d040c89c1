/*
 * Expands a template into a message of header, body and footer lines, filling bracketed
 * placeholders from a keyword table. Keywords are loaded with SetKeywordValue, Build produces the
 * lines, and MessageLineCount and MessageLine read them back by number. Build hands the template
 * line by line to ExpandLine, which forms a key from the current element and the placeholder name,
 * encodes the value found and stores the result through AddOutputLine. Keywords and output outlive
 * a build, so a BODY run adds to the lines of an earlier TYPE run. Keywords and stored lines are
 * numbered from 1, with slot 0 as filler.
 */
#include "compose/reference_model.hpp"

#include "support/model_arithmetic.hpp"

#include <limits>

namespace pelm::testing {
namespace {

// These index counts_ and lines_; SectionOf returns -1 for any other name.
constexpr int kHeader = 0;
constexpr int kBody = 1;
constexpr int kFooter = 2;

// The 1-based position of the first ch at or after position start, or 0.
std::int64_t InStr(std::int64_t start, const String& text, char16_t ch) {
  for (std::int64_t i = start; i <= static_cast<std::int64_t>(text.size()); ++i) {
    if (text[static_cast<std::size_t>(i - 1)] == ch) return i;
  }
  return 0;
}

// The characters from position start on, count of them (all to the end when count is -1).
String Mid(const String& text, std::int64_t start, std::int64_t count = -1) {
  const auto size = static_cast<std::int64_t>(text.size());
  // Positions start at 1. Without this exit a start well past the end would make substr throw.
  if (start > size) return String();
  const std::int64_t available = size - start + 1;
  return text.substr(static_cast<std::size_t>(start - 1),
                     static_cast<std::size_t>(count < 0 || count > available ? available : count));
}

// The code point of a character reference, "&#" and decimal digits or "&#x" and hexadecimal
// ones, then ";"; 0 when the candidate is none or its code point is 0, a surrogate or above
// 0x10FFFF.
std::int64_t CharacterCode(const String& candidate) {
  if (candidate.size() < 4 || candidate.substr(0, 2) != u"&#") return 0;
  // Drops the "&#" and the final character, which DecodeEntities guarantees is ";". "&#x41;"
  // leaves "x41", giving 0x41. An upper-case "X" is not a base marker and fails as a digit.
  String digits = candidate.substr(2, candidate.size() - 3);
  int base = 10;
  if (digits.starts_with(u"x")) {
    base = 16;
    digits.erase(0, 1);
  }
  if (digits.empty()) return 0;
  std::int64_t code = 0;
  for (char16_t c : digits) {
    const String decimal = u"0123456789";
    const String hex = u"0123456789abcdef";
    const char16_t lower = (c >= u'A' && c <= u'F') ? static_cast<char16_t>(c + 32) : c;
    const std::size_t digit = base == 10 ? decimal.find(c) : hex.find(lower);
    if (digit == String::npos) return 0;
    code = code * base + static_cast<std::int64_t>(digit);
    // Checking after each digit keeps the code small enough that a long run of digits cannot
    // overflow.
    if (code > 0x10FFFF) return 0;
  }
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  return code;
}

// Codes from 0x10000 up become a surrogate pair: 0x1F600 has offset 0xF600, giving 0xD83D and
// 0xDE00.
String FromUtf32(char32_t code) {
  if (code < 0x10000) return String(1, static_cast<char16_t>(code));
  const char32_t offset = code - 0x10000;
  return {static_cast<char16_t>(0xD800 + (offset >> 10)),
          static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
}

// Upper case for Latin-1 and the two letters outside it whose upper case is an ASCII letter.
char16_t Upper(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  // 0xF7 is the division sign, which lies among the lower-case letters but has no upper case.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  if (c == 0x131) return u'I';
  if (c == 0x17F) return u'S';
  return c;
}

String UpperCase(std::u16string_view text) {
  String upper;
  for (char16_t c : text) upper += Upper(c);
  return upper;
}

// Without the leading and trailing characters that are spaces.
String TrimSpaces(const String& text) {
  std::size_t first = 0;
  while (first < text.size() && text[first] == u' ') ++first;
  std::size_t last = text.size();
  while (last > first && text[last - 1] == u' ') --last;
  String trimmed;
  for (std::size_t i = first; i < last; ++i) trimmed += text[i];
  return trimmed;
}

int SectionOf(std::u16string_view name) {
  if (name == u"HEADER") return kHeader;
  if (name == u"BODY") return kBody;
  if (name == u"FOOTER") return kFooter;
  return -1;
}

}  // namespace

BuildReferenceModel::BuildReferenceModel(const Clock& clock) : clock_(clock) {
  ClearKeywordTable();
  ClearOutput();
}

void BuildReferenceModel::ClearKeywordTable() {
  // Slot 0 stays a blank entry so that keyword numbers can index the vector directly.
  keywords_.assign(1, Keyword{});
  nKeywordCount_ = 0;
}

// Keys match exactly, case included. An existing key has its values replaced and its read position
// put back to the first piece, so each key occurs once in the table.
void BuildReferenceModel::SetKeywordValue(std::u16string_view cKeyWord,
                                          std::u16string_view cKeyValue) {
  const std::int16_t n = nKeywordCount_;
  bool found = false;
  for (std::int16_t i = 1; i <= n; i = Plus<std::int16_t>(i, 1)) {
    Keyword& entry = keywords_[static_cast<std::size_t>(i)];
    if (entry.key == cKeyWord) {
      entry.values = String(cKeyValue);
      entry.nextValue = 1;
      found = true;
    }
  }
  if (!found) {
    nKeywordCount_ = Plus<std::int16_t>(nKeywordCount_, 1);
    keywords_.resize(static_cast<std::size_t>(nKeywordCount_) + 1);
    Keyword& entry = keywords_[static_cast<std::size_t>(nKeywordCount_)];
    entry.key = String(cKeyWord);
    entry.values = String(cKeyValue);
    entry.nextValue = 1;
  }
}

// Each call uses up one "|" separated piece: with values "A|B" the first call asks for piece 1 and
// the second for piece 2. A key not in the table yields "*REMOVE*", which ExpandLine looks for.
String BuildReferenceModel::FindKeywordValue(std::u16string_view cKey) {
  String result = u"*REMOVE*";
  const std::int16_t n = nKeywordCount_;
  for (std::int16_t i = 1; i <= n; i = Plus<std::int16_t>(i, 1)) {
    Keyword& entry = keywords_[static_cast<std::size_t>(i)];
    if (entry.key == cKey) {
      result = GenLib::GetPiece(entry.values, u"|", entry.nextValue);
      entry.nextValue = Plus<std::int16_t>(entry.nextValue, 1);
    }
  }
  return result;
}

// Works one character at a time in a single pass, so the "&" of an inserted entity is not encoded
// again. Apostrophes pass unchanged.
String BuildReferenceModel::EncodeEntities(std::u16string_view cText) {
  const std::int16_t length = Narrow16(static_cast<std::int64_t>(cText.size()));
  String result;
  for (std::int16_t i = 1; i <= length; i = Plus<std::int16_t>(i, 1)) {
    const char16_t c = cText[static_cast<std::size_t>(i - 1)];
    if (c == u'&') {
      result += u"&amp;";
    } else if (c == u'<') {
      result += u"&lt;";
    } else if (c == u'>') {
      result += u"&gt;";
    } else if (c == u'"') {
      result += u"&quot;";
    } else {
      result += c;
    }
  }
  return result;
}

// d is the last position already consumed and a the next "&". For "a&lt;b", a is 2 and the ";" is
// at 5, so "a" and "<" are appended, d becomes 5 and the tail "b" follows.
String BuildReferenceModel::DecodeEntities(const String& cText) {
  String r;
  std::int64_t d = 0;
  std::int64_t a = InStr(1, cText, u'&');
  for (;;) {
    if (a == 0) return r + Mid(cText, d + 1);
    r += Mid(cText, d + 1, a - d - 1);
    const std::int64_t s = InStr(a + 1, cText, u';');
    // With no ";" left, the "&" is literal and scanning resumes just after it.
    if (s == 0) {
      r += u"&";
      d = a;
    } else {
      const String candidate = Mid(cText, a, s - a + 1);
      if (candidate == u"&amp;") {
        r += u"&";
      } else if (candidate == u"&lt;") {
        r += u"<";
      } else if (candidate == u"&gt;") {
        r += u">";
      } else if (candidate == u"&quot;") {
        r += u"\"";
      } else if (candidate == u"&apos;") {
        r += u"'";
      } else if (const std::int64_t code = CharacterCode(candidate); code > 0) {
        r += FromUtf32(static_cast<char32_t>(code));
      } else {
        // An unrecognised candidate is copied whole, including any further "&" inside it, and
        // scanning resumes after its ";".
        r += candidate;
      }
      d = s;
    }
    a = InStr(d + 1, cText, u'&');
  }
}

void BuildReferenceModel::AddOutputLine(std::u16string_view cSection, std::u16string_view cLine) {
  const int s = SectionOf(cSection);
  // An unknown section name drops the line silently.
  if (s < 0) return;
  counts_[s] = Plus<std::int32_t>(counts_[s], 1);
  if (counts_[s] > static_cast<std::int32_t>(lines_[s].size()) - 1)
    lines_[s].resize(static_cast<std::size_t>(counts_[s]) + 1);
  lines_[s][static_cast<std::size_t>(counts_[s])] = String(cLine);
}

void BuildReferenceModel::ClearOutput() {
  for (int s : {kHeader, kBody, kFooter}) {
    counts_[s] = 0;
    lines_[s].assign(1, String());
  }
}

std::int16_t BuildReferenceModel::MessageLineCount() const {
  const std::int32_t sum =
      Plus<std::int32_t>(Plus<std::int32_t>(counts_[kHeader], counts_[kBody]), counts_[kFooter]);
  return Narrow16(sum);
}

String BuildReferenceModel::MessageLine(std::int16_t nLine) const {
  const std::int32_t h = counts_[kHeader];
  const std::int32_t b = counts_[kBody];
  const std::int32_t f = counts_[kFooter];
  if (nLine <= 0) return String();
  if (nLine <= Narrow16(h)) return lines_[kHeader][static_cast<std::size_t>(nLine)];
  if (nLine <= Narrow16(Plus<std::int32_t>(h, b)))
    return lines_[kBody][static_cast<std::size_t>(nLine - h)];
  if (nLine <= Narrow16(Plus<std::int32_t>(Plus<std::int32_t>(h, b), f)))
    return lines_[kFooter][static_cast<std::size_t>(nLine - h - b)];
  return String();
}

void BuildReferenceModel::Build(std::u16string_view cAction, const StringArray& Template,
                                const Variant& bRetainFormat) {
  // Cleared before the action is examined, so INIT and unknown actions also leave no unfilled
  // placeholders behind.
  unfilled_.clear();
  const DateTime start = clock_.LocalNow();
  const std::int32_t upperBound = Template.UpperBound();
  const String action = UpperCase(cAction);
  // INIT empties the keywords but leaves the output as it is.
  if (action == u"INIT") {
    ClearKeywordTable();
    return;
  }
  if (action != u"" && action != u"TYPE" && action != u"BODY") return;
  // Exactly "" or "TYPE" starts a new message with the XML declaration as its first header line.
  if (cAction == u"" || cAction == u"TYPE") {
    ClearOutput();
    AddOutputLine(u"HEADER", u"<?xml version=" + GenLib::Quoted(u"1.0") + u" encoding=" +
                                 GenLib::Quoted(u"UTF-8") + u" ?>" + u"\r\n");
  }
  const Variant stamp = GenLib::ZonedTimeStamp(start, Variant(u"yyyy-mm-ddThh:mm:ss"),
                                               Variant(u"hh:mm"), clock_.TimeZone());
  // Set anew on every expanding build, which also rewinds it, so a [TimeStamp=] placeholder inside
  // a JMF element finds it.
  SetKeywordValue(u"JMF.TimeStamp", ToText(stamp));
  String section = cAction == u"BODY" ? u"BODY" : u"HEADER";
  // Shared by all lines of the build, so a placeholder can belong to an element opened on an
  // earlier line.
  String element;
  for (std::int32_t index = 1; index <= upperBound; index = Plus<std::int32_t>(index, 1)) {
    ExpandLine(index, Template.At(index), section, element, bRetainFormat);
  }
}

// Leaves the read position alone, unlike FindKeywordValue, so asking does not use up a value.
bool BuildReferenceModel::HasKey(std::u16string_view cKey) const {
  for (std::int16_t i = 1; i <= nKeywordCount_; ++i) {
    if (keywords_[static_cast<std::size_t>(i)].key == cKey) return true;
  }
  return false;
}

void BuildReferenceModel::ExpandLine(std::int32_t index, const String& line, String& section,
                                     String& element, const Variant& bRetainFormat) {
  // A line holding just BODY, spaces aside, is a marker: it is not output, and the lines after it
  // go to the footer.
  if (TrimSpaces(line) == u"BODY") {
    section = u"FOOTER";
    return;
  }

  const std::int16_t f = Narrow16(InStr(1, line, u'<'));
  if (f > 0) {
    const std::int16_t h = Narrow16(InStr(Plus<std::int16_t>(f, 1), line, u' '));
    const std::int16_t l = Narrow16(InStr(Plus<std::int16_t>(f, 1), line, u'>'));
    // The name changes only if a space comes before the first ">". "<JMF [Version=]>" sets "JMF",
    // while "<JMF>" keeps the previous element.
    if (h > 0 && l > 0 && h < l) element = Mid(line, f + 1, h - f - 1);
  }

  String out;
  // Position of the last character consumed, 0 at the start and then that of the latest "]".
  std::int16_t g = 0;
  bool unclosed = false;
  std::vector<UnfilledPlaceholder> lineMissing;  // noted once the line is stored
  for (;;) {
    const std::int16_t h = Narrow16(InStr(Plus<std::int16_t>(g, 1), line, u'['));
    if (h == 0) break;
    out += Mid(line, g + 1, h - g - 1);
    const std::int64_t close = InStr(Plus<std::int16_t>(h, 1), line, u']');
    if (close == 0) {
      // Nothing closes it: the "[" and all after it are literal text.
      out += Mid(line, h);
      unclosed = true;
      break;
    }
    g = Narrow16(close);
    const String text = Mid(line, h + 1, g - h - 1);
    // A trailing "=" asks for a whole attribute: [Version=] under JMF looks up "JMF.Version" and
    // writes Version="value". Without it the bare value is inserted.
    const bool attribute = !text.empty() && text[text.size() - 1] == u'=';
    const String name = attribute ? Mid(text, 1, static_cast<std::int64_t>(text.size()) - 1) : text;
    const String key = element + u"." + name;
    // Asked separately because a stored value may itself be "*REMOVE*".
    const bool missing = !HasKey(key);
    // Encoding leaves "*REMOVE*" intact, so the comparison below still recognises it.
    const String value = EncodeEntities(FindKeywordValue(key));
    if (!attribute) {
      out += value;
    } else if (value == u"*REMOVE*") {
      if (out.empty()) throw Error(ErrorKind::InvalidArgument);
      // Removes the character before the placeholder, normally the separating space: "<JMF
      // [Version=]>" becomes "<JMF>". With nothing before it, the throw above ends the build
      // before this line is stored.
      out = Mid(out, 1, static_cast<std::int64_t>(out.size()) - 1);
    } else {
      out += name + u"=" + u"\"" + value + u"\"";
    }
    if (missing) lineMissing.push_back({index, h, key, attribute});
  }
  // An unclosed "[" has already copied the rest of the line.
  if (!unclosed) out += Mid(line, g + 1);

  // Leading spaces are stripped unless the caller passes a true value. A line of spaces alone
  // becomes a bare line break.
  if (bRetainFormat.IsMissing() || !ToTruth(bRetainFormat)) {
    std::size_t first = 0;
    while (first < out.size() && out[first] == u' ') ++first;
    out = Mid(out, static_cast<std::int64_t>(first) + 1);
  }
  out += u"\r\n";
  AddOutputLine(section, out);
  unfilled_.insert(unfilled_.end(), lineMissing.begin(), lineMissing.end());
}

}  // namespace pelm::testing
