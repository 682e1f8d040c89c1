#pragma once

// libexpat as the reference reader of a well-formed message, and the comparison of what it
// reports with a parsed object, shared by the differential tests and the fuzz target.

#include <pelmxml/pelmxml.hpp>

#include <expat.h>
#include <iconv.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pelm::testing {

// An element as the reference parser reports it.
struct ExpatElement {
  std::string path;
  std::int16_t ordinal = 0;  // among the elements with the same path
  std::vector<std::pair<std::string, std::string>> attributes;
  int descendants = 0;
  std::string text;  // the character data directly inside it
};

class ExpatReference {
 public:
  // The text is read in `encoding`, UTF-8 whatever its declaration says as the object reads
  // lines added one by one, or with nullptr in the one its byte order mark or declaration gives.
  explicit ExpatReference(const std::string& text, const char* encoding = "UTF-8") {
    XML_Parser parser = XML_ParserCreate(encoding);
    XML_SetUnknownEncodingHandler(parser, &ExpatReference::UnknownEncoding, nullptr);
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &ExpatReference::Start, &ExpatReference::End);
    XML_SetCharacterDataHandler(parser, &ExpatReference::Characters);
    XML_SetEntityDeclHandler(parser, &ExpatReference::Entity);
    XML_SetAttlistDeclHandler(parser, &ExpatReference::Attlist);
    XML_SetSkippedEntityHandler(parser, &ExpatReference::Skipped);
    ok_ = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    for (const std::string& name : entities_) {
      if (text.find("&" + name + ";") != std::string::npos) declared_ = true;
    }
    for (const ExpatElement& element : elements_) {
      const std::size_t dot = element.path.rfind('.');
      if (attlists_.contains(dot == std::string::npos ? element.path
                                                      : element.path.substr(dot + 1)))
        declared_ = true;
    }
  }
  // Whether the text is well-formed.
  bool ok() const { return ok_; }
  // Whether the object is to read the text as the reference does. The object reads no
  // declarations: an entity or attribute list that a document type declares and the elements
  // use, or a reference the reference left unread, is read otherwise.
  bool comparable() const { return ok_ && !declared_; }
  const std::vector<ExpatElement>& elements() const { return elements_; }

 private:
  static void Start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& self = *static_cast<ExpatReference*>(data);
    ExpatElement element;
    element.path = self.open_.empty() ? name : self.elements_[self.open_.back()].path + "." + name;
    element.ordinal = static_cast<std::int16_t>(++self.seen_[element.path]);
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
      element.attributes.emplace_back(a[0], a[1]);
    }
    for (std::size_t open : self.open_) ++self.elements_[open].descendants;
    self.open_.push_back(self.elements_.size());
    self.elements_.push_back(std::move(element));
  }
  static void End(void* data, const XML_Char*) {
    static_cast<ExpatReference*>(data)->open_.pop_back();
  }
  static void Characters(void* data, const XML_Char* s, int n) {
    auto& self = *static_cast<ExpatReference*>(data);
    if (!self.open_.empty())
      self.elements_[self.open_.back()].text.append(s, static_cast<std::size_t>(n));
  }
  static void Entity(void* data, const XML_Char* name, int parameter, const XML_Char*, int,
                     const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    if (!parameter) static_cast<ExpatReference*>(data)->entities_.emplace_back(name);
  }
  static void Attlist(void* data, const XML_Char* element, const XML_Char*, const XML_Char*,
                      const XML_Char*, int) {
    static_cast<ExpatReference*>(data)->attlists_.emplace(element);
  }
  static void Skipped(void* data, const XML_Char*, int) {
    static_cast<ExpatReference*>(data)->declared_ = true;
  }

  // The encodings of one byte a character that expat does not know itself (windows-1252, and
  // other names of those it knows), a byte at a time through iconv.
  static int UnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    const iconv_t converter = iconv_open("UTF-32LE", name);
    if (converter == reinterpret_cast<iconv_t>(-1)) return XML_STATUS_ERROR;
    for (int byte = 0; byte < 256; ++byte) {
      char in = static_cast<char>(byte);
      unsigned char out[4] = {};
      char* from = &in;
      char* to = reinterpret_cast<char*>(out);
      std::size_t inLeft = 1;
      std::size_t outLeft = sizeof out;
      const bool mapped = iconv(converter, &from, &inLeft, &to, &outLeft) == 0 && outLeft == 0;
      info->map[byte] = mapped ? out[0] | out[1] << 8 | out[2] << 16 : -1;
    }
    iconv_close(converter);
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
  }

  bool ok_ = false;
  bool declared_ = false;
  std::vector<ExpatElement> elements_;
  std::vector<std::size_t> open_;
  std::map<std::string, int> seen_;
  std::vector<std::string> entities_;  // general entities declared
  std::set<std::string> attlists_;     // elements with an attribute list declared
};

// Comments and instructions are nodes too; no element name holds "?".
inline bool IsElement(const NodeEntry& node) {
  return !node.cPath.ends_with(u"*CMT*") && node.cPath.find(u'?') == String::npos;
}

// The first way in which the parsed object disagrees with the reference, or "" when every
// element the reference reports is found by its path and ordinal, with the same number of
// elements inside it, the same attribute names and values, and the same text.
inline std::string FirstDifference(const ExpatReference& reference, PELMXML& object) {
  for (const ExpatElement& element : reference.elements()) {
    const std::string where = element.path + " #" + std::to_string(element.ordinal) + ": ";
    const String path = FromUtf8(element.path);
    const std::int32_t node = object.GetNodePointer(0, 0, element.ordinal, path, u"");
    if (node <= 0) return where + "not found";
    std::int32_t beg = 0;
    std::int32_t end = 0;
    object.GetNodeBegEnd(node, beg, end);
    int descendants = 0;
    for (std::int32_t i = beg + 1; i <= end; ++i) descendants += IsElement(object.Node(i));
    if (descendants != element.descendants) {
      return where + std::to_string(descendants) + " elements inside, expected " +
             std::to_string(element.descendants);
    }
    std::string names;
    for (const auto& [name, value] : element.attributes) {
      names += (names.empty() ? "" : "|") + name;
      const std::string got = ToUtf8(object.NodeValue(node, node, 1, path, FromUtf8(name)));
      if (got != value) return where + name + "=\"" + got + "\", expected \"" + value + "\"";
    }
    const std::string gotNames = ToUtf8(object.AttributeNames(node, node, 1, path, u""));
    if (gotNames != names) return where + "attributes " + gotNames + ", expected " + names;
    const std::string text = ToUtf8(object.NodeText(node));
    if (text != element.text)
      return where + "text \"" + text + "\", expected \"" + element.text + "\"";
  }
  return "";
}

}  // namespace pelm::testing
