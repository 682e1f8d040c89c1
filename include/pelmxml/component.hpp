#pragma once

#include <pelmxml/clock.hpp>
#include <pelmxml/export.hpp>
#include <pelmxml/node_entry.hpp>
#include <pelmxml/string_array.hpp>
#include <pelmxml/text.hpp>
#include <pelmxml/variant.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pelm {

// One node as ForEachNode hands it out; the texts stay valid during that call only.
struct NodeView {
  std::u16string_view cPath;
  std::u16string_view cMarker;
  std::int32_t pathNumber = 0;  // equal paths have equal numbers, below the count of distinct paths
  std::int16_t nLevel = 0;
  std::int32_t nLastNode = 0;
  std::int32_t nBegLine = 0;
  std::int32_t nBegPos = 0;
  std::int32_t nEndLine = 0;
  std::int32_t nEndPos = 0;
};

class PELMXML_API PELMXML {
 public:
  PELMXML();  // uses HostClock()
  explicit PELMXML(std::shared_ptr<const Clock> clock);
  ~PELMXML();
  PELMXML(const PELMXML&) = delete;
  PELMXML& operator=(const PELMXML&) = delete;

  // The 13 operations, in interface order. Each throws pelm::Error on failure, and
  // std::bad_alloc when memory runs out; nothing is rolled back, and the object stays usable
  // with its state as the failure left it.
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

  // A whole received message as UTF-8, added as AddInput of each of its lines would: a line ends
  // at LF or CR LF (a lone CR stays in its line), a final line end adds no empty line, and a
  // leading byte order mark is dropped. Malformed UTF-8 throws Error(Conversion) with the byte
  // offset within utf8 and the input line and position it would have had; after any failure,
  // an overflow of the line count included, no line has been added.
  void AddInputBytes(std::string_view utf8);
  // The same, read from the file at path. A file that cannot be opened or read throws
  // Error(InvalidArgument), whose detail() is "cannot open: " or "cannot read: " and the
  // system's reason.
  void AddInputFile(const std::string& path);

  // The whole built message: message lines 1 to MessageLineCount(), each ending in CR LF. Both
  // throw Error(Overflow) when MessageLineCount() does.
  std::string MessageBytes() const;  // as UTF-8
  String MessageText() const;

  // Read-only views of the node table, for diagnostics; they change no state.
  std::int32_t NodeCount() const noexcept;      // nNodeCount
  std::int32_t NodeSlotCount() const noexcept;  // slots of the table, 0 while it has none
  NodeEntry Node(std::int32_t index) const;     // throws Error(Index) outside the slots
  // Nodes 1 to NodeCount() in order, without a copy of each path: for writing out a large table.
  // The visit must not change the object.
  void ForEachNode(
      const std::function<void(std::int32_t index, const NodeView& node)>& visit) const;

  struct State;  // the member state; defined by the implementation

 private:
  std::unique_ptr<State> state_;
};

}  // namespace pelm
