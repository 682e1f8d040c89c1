#include <pelmxml/pelmxml.hpp>

#include <expat.h>
#include <gtest/gtest.h>

#include "parse/message_generator.hpp"

#include <map>
#include <string>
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
};

class Reference {
 public:
  explicit Reference(const std::string& text) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Reference::Start, &Reference::End);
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

  bool ok_ = false;
  std::vector<Element> elements_;
  std::vector<std::size_t> open_;
  std::map<std::string, int> seen_;
};

bool IsElement(const NodeEntry& node) {
  return !node.cPath.ends_with(u"*CMT*") && !node.cPath.starts_with(u"?");
}

TEST(ExpatDifferential, ElementsPathsAndAttributesAgree) {
  testing::MessageGenerator generator(20261222);
  for (int message = 0; message < 300; ++message) {
    SCOPED_TRACE("message " + std::to_string(message));
    const std::vector<std::string> lines = generator.Message();
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    const Reference reference(text);
    ASSERT_TRUE(reference.ok()) << text;

    PELMXML object;
    for (const std::string& line : lines) object.AddInput(FromUtf8(line));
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
    }
  }
}

}  // namespace
}  // namespace pelm
