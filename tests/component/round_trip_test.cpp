// Messages built from well-formed templates with random keyword values must be well-formed XML
// whose attribute values and content are the keyword values, as an independent XML parser
// reads them; parsing the message again, as its lines or as its bytes, gives every value back
// through NodeValue.
#include <pelmxml/pelmxml.hpp>

#include <expat.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pelm {
namespace {

struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
};

// What the reference parser saw: the elements in document order, or the error it stopped at.
struct Document {
  std::vector<Element> elements;
  std::vector<std::size_t> open;  // indexes of the open elements, innermost last
  std::string error;
};

Document ReadWithExpat(const std::string& xml) {
  Document document;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &document);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& doc = *static_cast<Document*>(data);
        Element element{name, {}, {}};
        for (int i = 0; attributes[i] != nullptr; i += 2) {
          element.attributes.emplace_back(attributes[i], attributes[i + 1]);
        }
        doc.open.push_back(doc.elements.size());
        doc.elements.push_back(std::move(element));
      },
      [](void* data, const XML_Char*) { static_cast<Document*>(data)->open.pop_back(); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    auto& doc = *static_cast<Document*>(data);
    doc.elements[doc.open.back()].text.append(text, static_cast<std::size_t>(length));
  });
  if (XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK) {
    document.error = XML_ErrorString(XML_GetErrorCode(parser));
  }
  XML_ParserFree(parser);
  return document;
}

// Random values from pieces that stress escaping: markup characters, both quotes, text that
// looks like a reference, non-ASCII and characters outside the basic plane. No bar (it
// separates values), no tab or line end (XML normalises them in attribute values).
class ValueSource {
 public:
  explicit ValueSource(std::uint32_t seed) : random_(seed) {}

  String Value() {
    static const char* const kPieces[] = {"a", "Z", "0",  " ",     "&", "<", ">", "\"",
                                          "'", "[", "]",  "=",     "/", "?", ";", "*",
                                          "é", "€", "中", "&amp;", "😀", "𝄞", "!", "-"};
    String value;
    for (std::uint32_t n = random_() % 12; n > 0; --n) {
      value += FromUtf8(kPieces[random_() % std::size(kPieces)]);
    }
    return value;
  }
  bool Chance(std::uint32_t percent) { return random_() % 100 < percent; }
  std::uint32_t Below(std::uint32_t n) { return random_() % n; }

 private:
  std::mt19937 random_;
};

std::string Attribute(const Element& element, const std::string& name) {
  for (const auto& [key, value] : element.attributes) {
    if (key == name) return value;
  }
  return "(absent)";
}

TEST(RoundTrip, RandomValuesSurviveBuildXmlAndParse) {
  const StringArray envelope = StringArray::Lines({
      u"<JMF [SenderID=] Version=\"1.2\" [TimeStamp=]>",
      u"  <Query [ID=] Type=\"[Type]\">",
      u"    <Note>[Note]</Note>",
      u"BODY",
      u"  </Query>",
      u"</JMF>",
  });
  ValueSource source(20261222);
  for (int message = 0; message < 300; ++message) {
    SCOPED_TRACE(message);
    PELMXML object;
    const std::optional<String> sender =
        source.Chance(80) ? std::optional<String>(source.Value()) : std::nullopt;
    const std::optional<String> id =
        source.Chance(80) ? std::optional<String>(source.Value()) : std::nullopt;
    const String type = source.Value();
    const String note = source.Value();
    if (sender) object.SetKeywordValue(u"JMF.SenderID", *sender);
    if (id) object.SetKeywordValue(u"Query.ID", *id);
    object.SetKeywordValue(u"Query.Type", type);
    object.SetKeywordValue(u"Query.Note", note);

    // One body line per item; a size of "*REMOVE*" drops that item's attribute.
    const std::uint32_t items = 1 + source.Below(4);
    std::vector<String> names;
    std::vector<std::optional<String>> sizes;
    String nameList;
    String sizeList;
    std::vector<String> body;
    for (std::uint32_t k = 0; k < items; ++k) {
      names.push_back(source.Value());
      sizes.push_back(source.Chance(70) ? std::optional<String>(source.Value()) : std::nullopt);
      nameList += (k ? u"|" : u"") + names.back();
      sizeList += (k ? u"|" : u"") + sizes.back().value_or(u"*REMOVE*");
      body.push_back(u"  <Item [Name=] [Size=]/>");
    }
    object.SetKeywordValue(u"Item.Name", nameList);
    object.SetKeywordValue(u"Item.Size", sizeList);
    object.Build(u"", envelope);
    object.Build(u"BODY", StringArray::Lines(body));

    std::string xml;
    for (std::int16_t n = 1; n <= object.MessageLineCount(); ++n)
      xml += ToUtf8(object.MessageLine(n));
    const Document document = ReadWithExpat(xml);
    ASSERT_EQ(document.error, "") << xml;
    ASSERT_EQ(document.elements.size(), 3 + items) << xml;
    const Element& jmf = document.elements[0];
    const Element& query = document.elements[1];
    EXPECT_EQ(Attribute(jmf, "SenderID"), sender ? ToUtf8(*sender) : "(absent)");
    EXPECT_EQ(Attribute(jmf, "Version"), "1.2");
    EXPECT_EQ(Attribute(query, "ID"), id ? ToUtf8(*id) : "(absent)");
    EXPECT_EQ(Attribute(query, "Type"), ToUtf8(type));
    EXPECT_EQ(document.elements[2].text, ToUtf8(note));
    for (std::uint32_t k = 0; k < items; ++k) {
      const Element& item = document.elements[3 + k];
      EXPECT_EQ(Attribute(item, "Name"), ToUtf8(names[k]));
      EXPECT_EQ(Attribute(item, "Size"), sizes[k] ? ToUtf8(*sizes[k]) : "(absent)");
    }

    EXPECT_EQ(object.MessageBytes(), xml);
    EXPECT_EQ(object.MessageText(), FromUtf8(xml));

    // Read back line by line as the lines are handed out, and as the bytes that were sent.
    object.ClearInput();
    for (std::int16_t n = 1; n <= object.MessageLineCount(); ++n)
      object.AddInput(object.MessageLine(n));
    object.Parse();
    std::vector<NodeEntry> nodes;
    for (std::int32_t i = 1; i <= object.NodeCount(); ++i) nodes.push_back(object.Node(i));
    for (const bool asBytes : {false, true}) {
      SCOPED_TRACE(asBytes ? "as bytes" : "line by line");
      if (asBytes) {
        object.ClearInput();
        object.AddInputBytes(xml);
        object.Parse();
        ASSERT_EQ(object.NodeCount(), static_cast<std::int32_t>(nodes.size()));
        for (std::int32_t i = 1; i <= object.NodeCount(); ++i)
          EXPECT_EQ(object.Node(i), nodes[i - 1]);
      }
      // No value holds a line feed, so the default tells an absent attribute apart.
      const String absent = u"\n";
      EXPECT_EQ(object.NodeValue(0, 0, 1, u"JMF", u"SenderID", absent), sender.value_or(absent));
      EXPECT_EQ(ToUtf8(object.NodeValue(0, 0, 1, u"JMF", u"TimeStamp")),
                Attribute(jmf, "TimeStamp"));
      EXPECT_EQ(object.NodeValue(0, 0, 1, u"JMF.Query", u"ID", absent), id.value_or(absent));
      EXPECT_EQ(object.NodeValue(0, 0, 1, u"JMF.Query", u"Type"), type);
      for (std::uint32_t k = 0; k < items; ++k) {
        // A search with an attribute pattern skips the items without it: find item k first.
        const std::int32_t node =
            object.GetNodePointer(0, 0, static_cast<std::int16_t>(k + 1), u"*Query.Item", u"");
        ASSERT_GT(node, 0);
        EXPECT_EQ(object.NodeValue(node, node, 1, u"*Query.Item", u"Name", absent), names[k]);
        EXPECT_EQ(object.NodeValue(node, node, 1, u"*Query.Item", u"Size", absent),
                  sizes[k].value_or(absent));
      }
    }
  }
}

}  // namespace
}  // namespace pelm
