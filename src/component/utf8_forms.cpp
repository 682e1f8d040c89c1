// The UTF-8 forms of the operations: each converts its text and calls the 16-bit form.
#include <pelmxml/component.hpp>

#include "genlib/utf8.hpp"

namespace pelm {

using detail::FromUtf8Argument;

Variant PELMXML::AddInput(std::string_view cData) {
  // The conversion yields a String, which selects the 16-bit overload; passing cData itself would
  // call this function again without end.
  return AddInput(FromUtf8Argument(cData, "cData"));
}

std::string PELMXML::AttributeNames(std::int32_t nBegNode, std::int32_t nEndNode,
                                    std::int16_t nCount, std::string_view cElement,
                                    std::string_view cAttribute) {
  // C++ leaves open which of the two texts is converted first, so when both are malformed either
  // may be the one that fails.
  return ToUtf8(AttributeNames(nBegNode, nEndNode, nCount, FromUtf8Argument(cElement, "cElement"),
                               FromUtf8Argument(cAttribute, "cAttribute")));
}

void PELMXML::Build(std::string_view cAction, const std::vector<std::string>& Template,
                    const Variant& bRetainFormat) {
  const String action = FromUtf8Argument(cAction, "cAction");
  std::vector<String> lines;
  lines.reserve(Template.size());
  for (const std::string& line : Template) {
    try {
      lines.push_back(FromUtf8Argument(line, "Template"));
    } catch (Error& error) {
      // The failed line was not pushed, so size() counts the good lines before it: with the third
      // line malformed, size() is 2 and the error gets 3. Catching by reference lets the bare
      // throw pass on this same, now marked, error.
      error.AtTemplate(static_cast<std::int32_t>(lines.size() + 1));
      throw;
    }
  }
  // Reached only once the whole template is converted, so a malformed last line leaves the output
  // and log of the previous Build as they were.
  Build(action, StringArray::Lines(std::move(lines)), bRetainFormat);
}

std::int32_t PELMXML::GetNodePointer(std::int32_t nBegNode, std::int32_t nEndNode,
                                     std::int16_t nCount, std::string_view cElement,
                                     std::string_view cAttribute, const Variant& cValue) {
  return GetNodePointer(nBegNode, nEndNode, nCount, FromUtf8Argument(cElement, "cElement"),
                        FromUtf8Argument(cAttribute, "cAttribute"), cValue);
}

std::string PELMXML::NodeValue(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                               std::string_view cElement, std::string_view cAttribute,
                               const Variant& vDefault) {
  return ToUtf8(NodeValue(nBegNode, nEndNode, nCount, FromUtf8Argument(cElement, "cElement"),
                          FromUtf8Argument(cAttribute, "cAttribute"), vDefault));
}

void PELMXML::SetKeywordValue(std::string_view cKeyWord, std::string_view cKeyValue) {
  // Both conversions finish before the table is touched, so a malformed value cannot leave its key
  // stored.
  SetKeywordValue(FromUtf8Argument(cKeyWord, "cKeyWord"), FromUtf8Argument(cKeyValue, "cKeyValue"));
}

// Has a name of its own because C++ cannot overload on the return type alone.
std::string PELMXML::MessageLineUtf8(std::int16_t nLine) const {
  return ToUtf8(MessageLine(nLine));
}

std::string PELMXML::NodeTextUtf8(std::int32_t node) const { return ToUtf8(NodeText(node)); }

std::vector<AttributeUtf8> PELMXML::NodeAttributesUtf8(std::int32_t node) const {
  std::vector<AttributeUtf8> attributes;
  for (const Attribute& attribute : NodeAttributes(node)) {
    attributes.push_back({ToUtf8(attribute.name), ToUtf8(attribute.value)});
  }
  return attributes;
}

std::vector<UnfilledPlaceholderUtf8> PELMXML::UnfilledPlaceholdersUtf8() const {
  std::vector<UnfilledPlaceholderUtf8> placeholders;
  for (const UnfilledPlaceholder& p : UnfilledPlaceholders()) {
    // The position stays as the 16-bit Build recorded it and is not turned into a byte offset: é
    // is one 16-bit unit but two bytes in UTF-8.
    placeholders.push_back({p.templateLine, p.templatePosition, ToUtf8(p.key), p.attribute});
  }
  return placeholders;
}

std::vector<std::string> PELMXML::UnusedKeywordsUtf8() const {
  std::vector<std::string> keys;
  for (const String& key : UnusedKeywords()) keys.push_back(ToUtf8(key));
  return keys;
}

}  // namespace pelm
