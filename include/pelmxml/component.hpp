#pragma once

#include <pelmxml/attribute.hpp>
#include <pelmxml/build_check.hpp>
#include <pelmxml/clock.hpp>
#include <pelmxml/export.hpp>
#include <pelmxml/node_entry.hpp>
#include <pelmxml/string_array.hpp>
#include <pelmxml/text.hpp>
#include <pelmxml/variant.hpp>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {

// The component: a keyword table and three output sections for building messages, the input
// lines and their node table for reading them. Indexes, line numbers and positions count from 1;
// texts compare exactly, case included, unless a call says otherwise.
class PELMXML_API PELMXML {
 public:
  PELMXML();  // uses HostClock()
  // Build reads the time from `clock`; a null clock throws Error(InvalidArgument).
  explicit PELMXML(std::shared_ptr<const Clock> clock);
  ~PELMXML();
  PELMXML(const PELMXML&) = delete;
  PELMXML& operator=(const PELMXML&) = delete;

  // The 13 operations, in the order of the automation server's method table. Each throws
  // pelm::Error on failure, and std::bad_alloc when memory runs out; nothing is rolled back, and
  // the object stays usable with its state as the failure left it.

  // Appends cData as the next input line, exactly as given: a line end in it stays part of the
  // line, and a CR at its end is one line end with the line's own. Always returns an Empty
  // variant. Error(Overflow) when 2147483647 lines are stored.
  Variant AddInput(const String& cData);

  // Runs the search of GetNodePointer without a wanted value and returns the attribute names of
  // the node found, in the order of the tag, joined by "|"; "" when nothing matched or the node
  // has no attributes. Fails as GetNodePointer does.
  String AttributeNames(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                        const String& cElement, const String& cAttribute);

  // Expands the template lines into the output sections, each line ending in CR LF. cAction ""
  // or "TYPE" clears the output, writes the XML declaration and fills the header, the lines after
  // a line reading BODY going to the footer; "BODY" fills the body; "INIT", in any case, only
  // clears the keyword table; a word matching none of these does nothing. Template is read from
  // index 1 to its upper bound: an element 0 is never read. "[Name]" is replaced by the next
  // value of the key Element.Name, escaped, where Element is the name of the last start tag with
  // a space after its name, on this line or an earlier one of this call: after <Query ID="1">,
  // <Note>[Text]</Note> reads Query.Text ("<Note>" has no space and sets nothing). Each lookup
  // takes the key's next value, a single value too: a second <Query [ID=]/> gets ID="".
  // "[Name=]" writes the attribute Name="value", or drops it with the character before it when
  // the key is missing ("[Name]" then writes "*REMOVE*"); UnfilledPlaceholders() lists those.
  // bRetainFormat true keeps the template lines' leading spaces.
  // Error(Index) for a null Template or one whose lower bound is above 1; Error(Overflow) for a
  // "<", "[" or "]" at position 32767 or later of a template line, a value of 32767 characters
  // or more, or a full keyword table (the time stamp is stored as a keyword);
  // Error(InvalidArgument) when a dropped attribute has no character before it;
  // Error(Conversion) when bRetainFormat cannot be read as true or false. context() names the
  // template line and position and the key.
  void Build(const String& cAction, const StringArray& Template,
             const Variant& bRetainFormat = Variant::Missing());

  // Empties the input lines. The node table stays as the last Parse left it. Never fails.
  void ClearInput();
  // Empties the keyword table. Never fails.
  void ClearKeywordTable();
  // Empties the three output sections. Never fails.
  void ClearOutput();

  // The subtree of node nCurrPtr: nNodeBeg becomes nCurrPtr and nNodeEnd the last node inside
  // it, so that the two passed on as nBegNode and nEndNode search within that element. A node
  // that never closed gives nNodeEnd 0, which searches to the end of the table. Error(Index)
  // when nCurrPtr lies outside the node table, and always before the first Parse.
  void GetNodeBegEnd(std::int32_t nCurrPtr, std::int32_t& nNodeBeg, std::int32_t& nNodeEnd) const;

  // The index of the nCount-th node from nBegNode to nEndNode whose path matches cElement, or 0
  // when no node matched. A bound of 0 or less stands for the first or the last node, so 0, 0 is
  // the whole table; an nCount of 1 or less means the first match. cElement is an exact path
  // ("JMF.Response.Item") or "*" and a suffix of the path, compared character by character
  // ("*Item" also matches "JMF.LineItem"). A non-empty cAttribute keeps only nodes with that
  // attribute: a plain name compares case, "{name}" ignores it; a cValue given and not empty
  // keeps only those whose first attribute of that name has that value (references decoded).
  // Error(Index) when the search reaches past the node table before it found the node (before
  // the first Parse the table has no slots, so any range that is not empty), or when the input
  // lines no longer hold a node whose attributes are read; Error(Overflow) for an exact path or
  // a suffix of more than 32767 characters, even over an empty range, and for an nCount of
  // -32768 once a node passes; Error(Conversion) when cValue cannot be converted to text.
  std::int32_t GetNodePointer(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                              const String& cElement, const String& cAttribute,
                              const Variant& cValue = Variant::Missing());

  // The number of lines of the built message: header, body and footer. Error(Overflow) above
  // 32767.
  std::int16_t MessageLineCount() const;
  // Message line nLine, counting the header lines first, then the body, then the footer, with
  // the CR LF it ends in; "" for nLine 0 or less or past the last line. Error(Overflow) when the
  // sections up to the one holding the line have more than 32767 lines.
  String MessageLine(std::int16_t nLine) const;

  // Runs the search of GetNodePointer without a wanted value and returns the value of the found
  // node's attribute cAttribute (entity references decoded), or vDefault as text ("" when it is
  // left out) when nothing matched or the node has no such attribute. Fails as GetNodePointer
  // does, and with Error(Conversion) when vDefault cannot be converted to text.
  String NodeValue(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                   const String& cElement, const String& cAttribute,
                   const Variant& vDefault = Variant::Missing());

  // Rebuilds the node table from the input lines: a node for each element and each "<!" tag,
  // with its dotted path, its depth and where it begins and ends. Malformed XML is no failure.
  // Error(Overflow) with more than 32767 elements open at once, or at a 32-bit limit of lines,
  // positions or nodes; context() names the input line and position.
  void Parse();

  // Stores cKeyValue under cKeyWord, an Element.Name key, in place of what the key held, taken
  // exactly (a space is part of the key). Each placeholder that looks the key up takes its next
  // value: values joined by "|" one each, in turn, then "" for every later lookup; a value
  // without "|" is one value, taken once. Setting the key again starts over, and 32766 lookups
  // after each setting succeed. Error(Overflow) once the table holds 32767 keys (the time stamp
  // that Build stores counts), until it is cleared.
  void SetKeywordValue(const String& cKeyWord, const String& cKeyValue);

  // A whole received message, added as AddInput of each of its lines would: a line ends at LF
  // or CR LF (a lone CR stays in its line, and so does the CR of a CR LF right after one, since
  // a CR that ends a line is one line end with it), a final line end adds no empty line, and a
  // leading byte order mark is dropped. Lines and positions are those of the decoded text.
  // The encoding is fixed by the message's first bytes, those of the first of these calls after
  // ClearInput. A byte order mark (UTF-8, UTF-16LE, UTF-16BE) decides it; else the XML
  // declaration at the start names it: UTF-8, UTF-16, ISO-8859-1, US-ASCII or windows-1252, by
  // their registered names too (latin1, l1, ISO_8859-1, ASCII, cp1252, ...), in any case. A
  // declaration in 16-bit form ("<?" as two 16-bit characters) is UTF-16 of that byte order;
  // without a declaration that names one, UTF-8. Later calls, until ClearInput, read their
  // bytes in that encoding, a byte order mark of it at their start dropped: a message may come
  // in several calls of whole lines, its declaration whole in the first.
  // Errors, all Error(Conversion): another declared encoding, detail() "unsupported encoding"
  // and the name in quotes; a malformed byte, detail() "malformed " and the encoding it was
  // read as ("malformed UTF-8", "malformed UTF-16LE", ...). Both give the byte offset within
  // bytes and the input line and position it would have had. After any failure, an overflow
  // of the line count included, no line has been added and no encoding fixed.
  void AddInputBytes(std::string_view bytes);
  // The same, read from the file at path. A file that cannot be opened or read throws
  // Error(InvalidArgument), whose detail() is "cannot open: " or "cannot read: " and the
  // system's reason, and whose context() has the errno value as systemError. Every failure
  // names the path in context().file and what().
  void AddInputFile(const std::string& path);
  // The same, read from an open stream from where it stands to its end, such as standard input
  // that a program before has read part of; the stream stays open. Byte offsets count from
  // where it stood. A stream that cannot be read throws Error(InvalidArgument), whose detail()
  // is "cannot read: " and the system's reason, with the errno value as systemError.
  void AddInputStream(std::FILE* stream);

  // The whole built message: message lines 1 to MessageLineCount(), each ending in CR LF. Both
  // throw Error(Overflow) when MessageLineCount() does.
  std::string MessageBytes() const;  // as UTF-8
  String MessageText() const;

  // The element text of node `node`: the character data directly inside it, in document order,
  // leaving out child elements, comments and processing instructions; references decoded as in
  // attribute values, CDATA sections as written, each line end an LF. A node that never closed
  // has the text up to the end of the input. Read from the input lines as they stand, like
  // attributes. Error(Index) outside the node table, or where a line of the node is no longer
  // in the input.
  String NodeText(std::int32_t node) const;

  // The attributes of node `node` in the order of its tag, each value as NodeValue gives it; a
  // name written twice is there twice. Read from the input lines as they stand, like NodeText,
  // and failing as it does; the attribute table of the searches stays as it was.
  std::vector<Attribute> NodeAttributes(std::int32_t node) const;

  // The UTF-8 forms. Each takes its text as UTF-8 (a narrow literal, a std::string or a
  // std::string_view), converts it and calls the 16-bit form above, and gives a text result as
  // UTF-8; the optional arguments are Variants, which take UTF-8 text too:
  //   std::string type = xml.NodeValue(0, 0, 1, "*Response", "Type", "unknown");
  // Malformed UTF-8 in an argument throws Error(Conversion) naming the argument, with the
  // offset of its first bad byte, before the operation runs. The 16-bit and the UTF-8 forms do
  // not mix within one call.
  Variant AddInput(std::string_view cData);
  std::string AttributeNames(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                             std::string_view cElement, std::string_view cAttribute);
  // Template[0] is template line 1, as in StringArray::Lines.
  void Build(std::string_view cAction, const std::vector<std::string>& Template,
             const Variant& bRetainFormat = Variant::Missing());
  std::int32_t GetNodePointer(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                              std::string_view cElement, std::string_view cAttribute,
                              const Variant& cValue = Variant::Missing());
  std::string NodeValue(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                        std::string_view cElement, std::string_view cAttribute,
                        const Variant& vDefault = Variant::Missing());
  void SetKeywordValue(std::string_view cKeyWord, std::string_view cKeyValue);
  // The text results of the calls that take no text, as UTF-8.
  std::string MessageLineUtf8(std::int16_t nLine) const;
  std::string NodeTextUtf8(std::int32_t node) const;
  std::vector<AttributeUtf8> NodeAttributesUtf8(std::int32_t node) const;
  std::vector<UnfilledPlaceholderUtf8> UnfilledPlaceholdersUtf8() const;
  std::vector<std::string> UnusedKeywordsUtf8() const;

  // Build checks, for finding the typos that leave a message quietly wrong; they change no
  // state. The placeholders of the last Build whose keys were not set, in the order it expanded
  // them; a Build that failed lists those of the lines it finished, and an INIT or a word that
  // matches no action lists none.
  std::vector<UnfilledPlaceholder> UnfilledPlaceholders() const;
  // The keys that no lookup has read since they were last set, in the order they were first
  // set. JMF.TimeStamp, which Build stores itself, is left out.
  std::vector<String> UnusedKeywords() const;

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
