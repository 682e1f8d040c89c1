#pragma once

#include <pelmxml/pelmxml.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace pelm::testing {

// The building side written plainly: every table grows by one slot at a time from its slot 0,
// every key is compared with every entry, every search walks the line one character at a time
// with its positions held in 16-bit counters, and every step comes in its written order. The
// optimised code must give the same results, the same failures and leave the same tables behind.
class BuildReferenceModel {
 public:
  struct Keyword {
    String key;
    String values;
    std::int16_t nextValue = 0;
  };

  // A new model: the keyword table and the sections cleared.
  explicit BuildReferenceModel(const Clock& clock);

  void ClearKeywordTable();
  void SetKeywordValue(std::u16string_view cKeyWord, std::u16string_view cKeyValue);
  String FindKeywordValue(std::u16string_view cKey);

  static String EncodeEntities(std::u16string_view cText);
  static String DecodeEntities(const String& cText);

  void AddOutputLine(std::u16string_view cSection, std::u16string_view cLine);
  void ClearOutput();
  std::int16_t MessageLineCount() const;
  String MessageLine(std::int16_t nLine) const;

  void Build(std::u16string_view cAction, const StringArray& Template,
             const Variant& bRetainFormat);

  // The placeholders of the last Build whose keys were not set.
  const std::vector<UnfilledPlaceholder>& Unfilled() const { return unfilled_; }

  std::int16_t KeywordCount() const { return nKeywordCount_; }
  const std::vector<Keyword>& Keywords() const { return keywords_; }  // slots 0 to the count
  // HEADER, BODY and FOOTER, each with slot 0 and its lines.
  const std::vector<String>& Section(int section) const { return lines_[section]; }
  std::int32_t SectionCount(int section) const { return counts_[section]; }

 private:
  void ExpandLine(std::int32_t index, const String& line, String& section, String& element,
                  const Variant& bRetainFormat);
  bool HasKey(std::u16string_view cKey) const;

  const Clock& clock_;
  std::vector<Keyword> keywords_;
  std::int16_t nKeywordCount_ = 0;
  std::vector<String> lines_[3];
  std::int32_t counts_[3] = {0, 0, 0};
  std::vector<UnfilledPlaceholder> unfilled_;
};

}  // namespace pelm::testing
