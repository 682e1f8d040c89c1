#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>
#include <iconv.h>

#include "parse/expat_reference.hpp"
#include "parse/markup_generator.hpp"
#include "parse/message_generator.hpp"
#include "parse/random_lines.hpp"

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {
namespace {

std::string Joined(const std::vector<std::string>& lines, std::string_view end = "\n") {
  std::string text;
  for (const std::string& line : lines) (text += line) += end;
  return text;
}

// The reference reads the lines joined by `end`. The object takes them one by one when that is
// an LF, and else the same bytes.
void ExpectAgreementOf(const std::vector<std::string>& lines, std::string_view end) {
  const std::string text = Joined(lines, end);
  const testing::ExpatReference reference(text);
  ASSERT_TRUE(reference.comparable()) << text;

  PELMXML object;
  if (end == "\n") {
    for (const std::string& line : lines) object.AddInput(FromUtf8(line));
  } else {
    object.AddInputBytes(text);
  }
  object.Parse();
  EXPECT_EQ(testing::FirstDifference(reference, object), "") << text;
}

// The lines handed over one by one, and as bytes with CR LF line ends, where a line that ends
// in a CR stands before a CR LF.
void ExpectAgreement(const std::vector<std::string>& lines) {
  for (const std::string_view end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end == "\n" ? "by lines" : "as bytes with CR LF");
    ExpectAgreementOf(lines, end);
  }
}

TEST(ExpatDifferential, ElementsPathsAndAttributesAgree) {
  testing::MessageGenerator generator(20261222);
  for (int message = 0; message < 300; ++message) {
    SCOPED_TRACE("message " + std::to_string(message));
    ExpectAgreement(generator.Message());
  }
}

// Start tags written with all the white space and references that XML allows in them.
class AttributeMessages : testing::RandomLines {
 public:
  explicit AttributeMessages(std::uint32_t seed) : RandomLines(seed) {}

  // A message of elements; `filler` lines of text come first, so that the elements stand on the
  // lines after them.
  std::vector<std::string> Message(std::size_t filler) {
    lines_.assign({"<Root>"});
    lines_.insert(lines_.end(), filler, "filler text");
    line_.clear();
    for (std::size_t n = 1 + Below(4); n > 0; --n) Element(1);
    // The last element may leave a line unfinished; it has to be stored before the closing tag is
    // added.
    Flush();
    lines_.push_back("</Root>");
    return lines_;
  }

 private:
  // White space between attributes: spaces, tabs, CR, LF and line ends.
  void Separator() {
    for (std::size_t n = 1 + Below(2); n > 0; --n) {
      switch (Below(7)) {
        case 0:
          line_ += "\t";
          break;
        case 1:
          Flush();
          break;
        case 2:
          line_ += "\r\n";
          break;
        case 3:
          line_ += "\r";
          break;
        default:
          line_ += " ";
          break;
      }
    }
  }

  // When a value crosses a line end, its first part is written to line_ here and only the rest is
  // returned. The caller therefore writes the opening quote before the call and appends the result
  // right after it.
  std::string Value(char quote) {
    static const char* const kPieces[] = {
        "a",         "R12",       " ",      "\t",     "\r",       "&amp;",     "&lt;",
        "&gt;",      "&quot;",    "&apos;", "&#65;",  "&#x41;",   "&#0065;",   "&#9;",
        "&#10;",     "&#13;",     "&#x20;", "&#xe9;", "&#x20AC;", "&#x1F600;", "&#1114111;",
        "&amp;#65;", "caf\u00e9", "\u20ac", ";",      "#"};
    std::string value;
    for (std::size_t n = Below(5); n > 0; --n) {
      if (OneIn(8)) {
        // A value running over a line end.
        line_ += value;
        Flush();
        value.clear();
      } else {
        value += kPieces[Below(std::size(kPieces))];
      }
    }
    // The other kind of quote may stand in the value without closing it.
    if (OneIn(4)) value += quote == '"' ? "'" : "\"";
    return value;
  }

  // Character data between tags, with references, CDATA sections, comments, instructions and
  // line ends in it.
  void Text() {
    static const char* const kPieces[] = {
        "x",     " ",    "\t",        "\r\n",           "\r",           "&amp;",
        "&lt;",  "&gt;", "&quot;",    "&apos;",         "&#65;",        "&#x1F600;",
        "&#13;", "> ]",  "caf\u00e9", "<!-- a > b -->", "<?pi x > y?>", "<![CDATA[<b>&amp;]]]>"};
    for (std::size_t n = Below(5); n > 0; --n) {
      if (OneIn(6)) {
        Flush();
      } else {
        line_ += kPieces[Below(std::size(kPieces))];
      }
    }
  }

  // Written as a start tag and an end tag, so that a ">" in a value may stand in it.
  void Element(int depth) {
    // Only three names are used, so siblings often share a path and have to be told apart by their
    // ordinals.
    const std::string name = "e" + std::to_string(Below(3));
    line_ += "<" + name + " ";
    for (std::size_t n = Below(4); n > 0; --n) {
      // The number counts down, as in A3, A2, A1, so a tag never repeats a name, which Expat would
      // reject.
      const std::string attribute = "A" + std::to_string(n);
      const char quote = OneIn(2) ? '\'' : '"';
      line_ += attribute;
      if (OneIn(4)) Separator();
      line_ += "=";
      if (OneIn(4)) Separator();
      line_ += quote;
      line_ += Value(quote);
      if (OneIn(5)) line_ += ">";
      line_ += quote;
      // XML requires white space between attributes, so a separator follows each one; after the
      // last it stands before the ">".
      Separator();
    }
    line_ += ">";
    Text();
    if (depth < 3) {
      for (std::size_t n = Below(3); n > 0; --n) {
        Element(depth + 1);
        Text();
      }
    }
    line_ += "</" + name + ">";
    if (OneIn(2)) Flush();
  }
};

TEST(ExpatDifferential, AttributeValuesAgree) {
  AttributeMessages generator(20261225);
  for (int message = 0; message < 400; ++message) {
    SCOPED_TRACE("message " + std::to_string(message));
    ExpectAgreement(generator.Message(0));
  }
}

TEST(ExpatDifferential, AttributesBeyondLine32767Agree) {
  AttributeMessages generator(32768);
  for (int message = 0; message < 3; ++message) {
    SCOPED_TRACE("message " + std::to_string(message));
    ExpectAgreement(generator.Message(32767 + 5000 * static_cast<std::size_t>(message)));
  }
}

TEST(ExpatDifferential, MarkupNamesAndWhiteSpaceAgree) {
  testing::MarkupGenerator generator(20261226);
  for (int message = 0; message < 400; ++message) {
    SCOPED_TRACE("message " + std::to_string(message));
    ExpectAgreement(generator.Message());
  }
}

TEST(ExpatDifferential, ElementsBeyondLine32767Agree) {
  testing::MarkupGenerator generator(32767);
  for (int message = 0; message < 3; ++message) {
    SCOPED_TRACE("message " + std::to_string(message));
    ExpectAgreement(generator.Message(32767 + 4000 * static_cast<std::size_t>(message)));
  }
}

// UTF-8 text in another encoding, by iconv; none where a character has no place in it.
std::optional<std::string> Converted(const std::string& utf8, const char* encoding) {
  const iconv_t converter = iconv_open(encoding, "UTF-8");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << encoding;
  std::string out(utf8.size() * 4, '\0');
  std::string in = utf8;
  char* from = in.data();
  char* to = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const bool converted = iconv(converter, &from, &inLeft, &to, &outLeft) == 0;
  iconv_close(converter);
  if (!converted) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

// Messages converted from UTF-8 and declared as what they were converted to, or marked: expat
// reads the converted bytes, and the object reads them into the node table that it makes of the
// UTF-8 text, each node at the same line and position.
TEST(ExpatDifferential, MessagesInOtherEncodingsAgree) {
  struct Target {
    const char* iconvName;
    const char* declared;
    std::string byteOrderMark;
  };
  const Target targets[] = {
      {"UTF-16LE", "UTF-16", "\xFF\xFE"},   {"UTF-16BE", "UTF-16", ""},
      {"UTF-16BE", "utf-16", "\xFE\xFF"},   {"ISO-8859-1", "ISO-8859-1", ""},
      {"ISO-8859-1", "latin1", ""},         {"US-ASCII", "US-ASCII", ""},
      {"WINDOWS-1252", "windows-1252", ""}, {"WINDOWS-1252", "CP1252", ""},
  };
  for (const Target& target : targets) {
    SCOPED_TRACE(std::string(target.iconvName) + " declared " + target.declared);
    testing::MessageGenerator messages(1);
    AttributeMessages attributes(2);
    testing::MarkupGenerator markup(3);
    int agreed = 0;
    for (int message = 0; message < 300; ++message) {
      std::vector<std::string> lines = message % 3 == 0   ? messages.Message()
                                       : message % 3 == 1 ? attributes.Message(0)
                                                          : markup.Message();
      // In place of the declaration of UTF-8 that some messages begin with.
      if (!lines.empty() && lines.front().starts_with("<?xml "))
        lines.front().erase(0, lines.front().find("?>") + 2);
      lines.insert(lines.begin(),
                   "<?xml version=\"1.0\" encoding=\"" + std::string(target.declared) + "\"?>");
      const std::string text = Joined(lines);
      const std::optional<std::string> converted = Converted(text, target.iconvName);
      if (!converted) continue;
      SCOPED_TRACE("message " + std::to_string(message));
      const std::string bytes = target.byteOrderMark + *converted;
      const testing::ExpatReference reference(bytes, nullptr);
      ASSERT_TRUE(reference.comparable()) << text;
      PELMXML object;
      object.AddInputBytes(bytes);
      object.Parse();
      EXPECT_EQ(testing::FirstDifference(reference, object), "") << text;
      PELMXML fromUtf8;
      fromUtf8.AddInputBytes("\xEF\xBB\xBF" + text);  // read as UTF-8 whatever it declares
      fromUtf8.Parse();
      ASSERT_EQ(object.NodeCount(), fromUtf8.NodeCount());
      for (std::int32_t node = 1; node <= object.NodeCount(); ++node)
        ASSERT_EQ(object.Node(node), fromUtf8.Node(node)) << node;
      ++agreed;
    }
    EXPECT_GE(agreed, 100);
  }
}

}  // namespace
}  // namespace pelm
