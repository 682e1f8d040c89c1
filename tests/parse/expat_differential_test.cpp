#include <pelmxml/pelmxml.hpp>

#include <expat.h>
#include <gtest/gtest.h>

#include "parse/markup_generator.hpp"
#include "parse/message_generator.hpp"
#include "parse/random_lines.hpp"

#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelm {
namespace {

// An element as the reference parser reports it.
struct Element {
  std::string path;
  std::int16_t ordinal = 0;  // among the elements with the same path
  std::vector<std::pair<std::string, std::string>> attributes;
  int descendants = 0;
  std::string text;  // the character data directly inside it
};

class Reference {
 public:
  explicit Reference(const std::string& text) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Reference::Start, &Reference::End);
    XML_SetCharacterDataHandler(parser, &Reference::Characters);
    ok_ = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
  }
  bool ok() const { return ok_; }
  const std::vector<Element>& elements() const { return elements_; }

 private:
  static void Start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& self = *static_cast<Reference*>(data);
    Element element;
    element.path = self.open_.empty() ? name : self.elements_[self.open_.back()].path + "." + name;
    element.ordinal = static_cast<std::int16_t>(++self.seen_[element.path]);
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
      element.attributes.emplace_back(a[0], a[1]);
    }
    for (std::size_t open : self.open_) ++self.elements_[open].descendants;
    self.open_.push_back(self.elements_.size());
    self.elements_.push_back(std::move(element));
  }
  static void End(void* data, const XML_Char*) { static_cast<Reference*>(data)->open_.pop_back(); }
  static void Characters(void* data, const XML_Char* s, int n) {
    auto& self = *static_cast<Reference*>(data);
    if (!self.open_.empty())
      self.elements_[self.open_.back()].text.append(s, static_cast<std::size_t>(n));
  }

  bool ok_ = false;
  std::vector<Element> elements_;
  std::vector<std::size_t> open_;
  std::map<std::string, int> seen_;
};

// Comments and instructions are nodes too; no element name of the messages holds "?".
bool IsElement(const NodeEntry& node) {
  return !node.cPath.ends_with(u"*CMT*") && node.cPath.find(u'?') == String::npos;
}

// Every element the reference parser reports is found by its path and ordinal, with the same
// number of elements inside it, the same attribute names and values, and the same text.
void ExpectAgreementOf(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const std::string& line : lines) (text += line) += end;
  const Reference reference(text);
  ASSERT_TRUE(reference.ok()) << text;

  PELMXML object;
  if (end == "\n") {
    for (const std::string& line : lines) object.AddInput(FromUtf8(line));
  } else {
    object.AddInputBytes(text);
  }
  object.Parse();
  for (const Element& element : reference.elements()) {
    SCOPED_TRACE(element.path + " #" + std::to_string(element.ordinal));
    const String path = FromUtf8(element.path);
    const std::int32_t node = object.GetNodePointer(0, 0, element.ordinal, path, u"");
    ASSERT_GT(node, 0);
    std::int32_t beg = 0;
    std::int32_t end = 0;
    object.GetNodeBegEnd(node, beg, end);
    int descendants = 0;
    for (std::int32_t i = beg + 1; i <= end; ++i) descendants += IsElement(object.Node(i));
    EXPECT_EQ(descendants, element.descendants);

    std::string names;
    for (const auto& [name, value] : element.attributes) {
      names += (names.empty() ? "" : "|") + name;
      EXPECT_EQ(ToUtf8(object.NodeValue(node, node, 1, path, FromUtf8(name))), value) << name;
    }
    EXPECT_EQ(ToUtf8(object.AttributeNames(node, node, 1, path, u"")), names);
    EXPECT_EQ(ToUtf8(object.NodeText(node)), element.text);
  }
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
    const std::string name = "e" + std::to_string(Below(3));
    line_ += "<" + name + " ";
    for (std::size_t n = Below(4); n > 0; --n) {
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

}  // namespace
}  // namespace pelm
