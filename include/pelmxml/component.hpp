#pragma once

#include <pelmxml/clock.hpp>
#include <pelmxml/export.hpp>
#include <pelmxml/node_entry.hpp>
#include <pelmxml/string_array.hpp>
#include <pelmxml/text.hpp>
#include <pelmxml/variant.hpp>

#include <cstdint>
#include <memory>

namespace pelm {

class PELMXML_API PELMXML {
 public:
  PELMXML();  // uses HostClock()
  explicit PELMXML(std::shared_ptr<const Clock> clock);
  ~PELMXML();
  PELMXML(const PELMXML&) = delete;
  PELMXML& operator=(const PELMXML&) = delete;

  // The 13 operations, in interface order. Each throws pelm::Error on failure; nothing is
  // rolled back.
  Variant AddInput(const String& cData);  // always returns an Empty variant
  String AttributeNames(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                        const String& cElement, const String& cAttribute);
  void Build(const String& cAction, const StringArray& Template,
             const Variant& bRetainFormat = Variant::Missing());
  void ClearInput();
  void ClearKeywordTable();
  void ClearOutput();
  void GetNodeBegEnd(std::int32_t nCurrPtr, std::int32_t& nNodeBeg, std::int32_t& nNodeEnd) const;
  std::int32_t GetNodePointer(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                              const String& cElement, const String& cAttribute,
                              const Variant& cValue = Variant::Missing());
  std::int16_t MessageLineCount() const;
  String MessageLine(std::int16_t nLine) const;
  String NodeValue(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                   const String& cElement, const String& cAttribute,
                   const Variant& vDefault = Variant::Missing());
  void Parse();
  void SetKeywordValue(const String& cKeyWord, const String& cKeyValue);

  // Read-only views of the node table, for diagnostics; they change no state.
  std::int32_t NodeCount() const noexcept;      // nNodeCount
  std::int32_t NodeSlotCount() const noexcept;  // slots of the table, 0 while it has none
  NodeEntry Node(std::int32_t index) const;     // throws Error(Index) outside the slots

  struct State;  // the member state; defined by the implementation

 private:
  std::unique_ptr<State> state_;
};

}  // namespace pelm
