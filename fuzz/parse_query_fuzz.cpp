// Input: the message, split into lines at line feeds; a last line holding tabs is also read as
// a raw query "element<TAB>attribute<TAB>value". The last bytes choose the raw range and count and
// which nodes the derived queries start from. Checks the node table, the searches against a
// plain scan of the table, element text, and that the object keeps answering.
#include "support.hpp"

#include <pelmxml/component.hpp>
#include <pelmxml/genlib.hpp>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

using pelm::ErrorKind;
using pelm::PELMXML;
using pelm::String;
using pelm::fuzz::Require;

bool Matches(std::u16string_view pattern, std::u16string_view path) {
  if (!pattern.empty() && pattern.front() == u'*') return path.ends_with(pattern.substr(1));
  return path == pattern;
}

// The search without an attribute pattern, done on the node table as the read-only view gave it
// (every slot, nNodeCount of them nodes); -1 where the search has to fail with an index error
// because the range runs past the table.
using Table = std::vector<pelm::NodeEntry>;

std::int32_t ExpectedPointer(const Table& table, std::int32_t nodeCount, std::int32_t nBeg,
                             std::int32_t nEnd, std::int16_t nCount, std::u16string_view pattern) {
  const std::int32_t first = nBeg <= 0 ? 1 : nBeg;
  const std::int32_t last = nEnd <= 0 ? nodeCount : nEnd;
  std::int32_t remaining = nCount;
  for (std::int32_t i = first; i <= last; ++i) {
    if (i >= static_cast<std::int32_t>(table.size())) return -1;
    if (Matches(pattern, table[static_cast<std::size_t>(i)].cPath) && --remaining <= 0) return i;
  }
  return 0;
}

void ExpectSearch(PELMXML& xml, const Table& table, std::int32_t nBeg, std::int32_t nEnd,
                  std::int16_t nCount, const String& pattern) {
  const std::int32_t expected =
      ExpectedPointer(table, xml.NodeCount(), nBeg, nEnd, nCount, pattern);
  std::int32_t found = -1;
  pelm::fuzz::Answers({ErrorKind::Index},
                      [&] { found = xml.GetNodePointer(nBeg, nEnd, nCount, pattern, u""); });
  Require(found == expected, "the search disagrees with a scan of the node table");
}

void CheckTable(const PELMXML& xml, const Table& table, std::int32_t lineCount) {
  const std::int32_t n = xml.NodeCount();
  Require(n >= 0 && xml.NodeSlotCount() > n, "the node table has fewer slots than nodes");
  for (std::int32_t i = 1; i <= n && i < static_cast<std::int32_t>(table.size()); ++i) {
    const pelm::NodeEntry& node = table[static_cast<std::size_t>(i)];
    Require(node.nBegLine >= 1 && node.nBegLine <= lineCount && node.nBegPos >= 1,
            "a node begins outside the input");
    Require(node.nEndLine > node.nBegLine ||
                (node.nEndLine == node.nBegLine && node.nEndPos >= node.nBegPos),
            "a node ends before it begins");
    Require(node.nLastNode == 0 || (node.nLastNode >= i && node.nLastNode <= n),
            "a closed node's last node lies outside its own index and the node count");
  }
}

// The view makes every path it hands out whole, which costs as much as the path is long, and
// nesting makes the paths of a table grow with the square of its depth. So the checks read the
// slots only while the paths read total at most this many units: the first slots of a deep
// table, the whole of any other.
constexpr std::size_t kPathBudget = std::size_t{1} << 18;

Table ReadTable(const PELMXML& xml) {
  Table table;
  std::size_t units = 0;
  for (std::int32_t i = 0; i < xml.NodeSlotCount() && units <= kPathBudget; ++i) {
    table.push_back(xml.Node(i));
    units += table.back().cPath.size();
  }
  return table;
}

bool SameTable(const PELMXML& xml, std::int32_t n, std::int32_t slots, const Table& table) {
  if (xml.NodeCount() != n || xml.NodeSlotCount() != slots) return false;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!(xml.Node(static_cast<std::int32_t>(i)) == table[i])) return false;
  }
  return true;
}

// The attribute searches on a node found by its path: every name it lists is found again, also
// in brace form and with the value it reads.
void CheckAttributes(PELMXML& xml, std::int32_t node, const String& path) {
  const String names = xml.AttributeNames(node, node, 1, path, u"");
  if (names.empty()) return;
  const String name = pelm::GenLib::GetPiece(names, u"|", 1);
  const String value = xml.NodeValue(node, node, 1, path, name, String(u"\n"));
  if (value == u"\n") {  // no value holds a line feed: the name itself held a bar
    // An empty attribute pattern tests no attribute, so the node passes.
    Require(xml.GetNodePointer(node, node, 1, path, name) == (name.empty() ? node : 0),
            "a name that is not there found");
    return;
  }
  Require(xml.GetNodePointer(node, node, 1, path, name, value) == node,
          "the node is not found by an attribute value it holds");
  Require(xml.GetNodePointer(node, node, 1, path, u"{" + name + u"}") == node,
          "the node is not found by the brace form of its attribute");
}

// What a round of searches answers, errors as their kinds: on the same node table and lines,
// any two objects must answer alike, whatever they were asked before.
std::vector<String> Probe(PELMXML& xml, const std::vector<pelm::NodeEntry>& table,
                          std::uint16_t pick) {
  std::vector<String> answers;
  const auto answer = [&](auto&& call) {
    try {
      answers.push_back(call());
    } catch (const pelm::Error& e) {
      answers.push_back(u"error " +
                        String(1, static_cast<char16_t>(u'0' + static_cast<int>(e.kind()))));
    }
  };
  const auto n = static_cast<std::int32_t>(table.size()) - 1;
  for (std::int32_t t = 0; t < 4 && n > 0; ++t) {
    const String& path = table[static_cast<std::size_t>(1 + (pick + t * 104729) % n)].cPath;
    String name;
    answer([&] { return name = xml.AttributeNames(0, 0, 1, path, u""); });
    name = pelm::GenLib::GetPiece(name, u"|", 1);
    String value;
    answer([&] { return value = xml.NodeValue(0, 0, 1, path, name); });
    answer([&] {
      return pelm::fuzz::Text(std::to_string(xml.GetNodePointer(0, 0, 1, path, name, value)));
    });
    answer([&] {
      return pelm::fuzz::Text(
          std::to_string(xml.GetNodePointer(0, 0, 2, path, u"{" + name + u"}")));
    });
  }
  return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelm;
  FuzzedDataProvider in(data, size);
  const auto nBeg = in.ConsumeIntegralInRange<std::int32_t>(-1, 40);
  const auto nEnd = in.ConsumeIntegralInRange<std::int32_t>(-1, 40);
  const auto nCount = in.ConsumeIntegralInRange<std::int16_t>(-2, 4);
  const auto pick = in.ConsumeIntegral<std::uint16_t>();
  const auto suffixLength = in.ConsumeIntegralInRange<std::size_t>(0, 12);
  const auto valueKind = in.ConsumeIntegralInRange(0, 3);
  const std::vector<String> lines = fuzz::Lines(fuzz::Text(in.ConsumeRemainingBytesAsString()));
  const auto lineCount = static_cast<std::int32_t>(lines.size());

  PELMXML xml;
  for (const String& line : lines) xml.AddInput(line);
  if (!fuzz::Answers({ErrorKind::Overflow}, [&] { xml.Parse(); })) return 0;
  const std::int32_t n = xml.NodeCount();
  const std::int32_t slots = xml.NodeSlotCount();
  const Table table = ReadTable(xml);
  const bool whole = static_cast<std::int32_t>(table.size()) == slots;
  // The nodes whose paths were read.
  const std::int32_t known = std::min(n, static_cast<std::int32_t>(table.size()) - 1);
  CheckTable(xml, table, lineCount);
  // A search is checked against a scan of the whole table.
  const auto expectSearch = [&](std::int32_t b, std::int32_t e, std::int16_t c, const String& p) {
    if (whole) ExpectSearch(xml, table, b, e, c, p);
  };

  for (std::int32_t t = 0; t < 4 && known > 0; ++t) {
    const std::int32_t k = 1 + (pick + t * 7919) % known;
    const String& path = table[static_cast<std::size_t>(k)].cPath;
    expectSearch(0, 0, 1, path);
    expectSearch(0, 0, 2, path);
    expectSearch(nBeg, nEnd, nCount,
                 u"*" + path.substr(path.size() - std::min(suffixLength, path.size())));
    std::int32_t first = -1;
    std::int32_t last = -1;
    xml.GetNodeBegEnd(k, first, last);
    Require(first == k && last == table[static_cast<std::size_t>(k)].nLastNode,
            "GetNodeBegEnd gives another range");
    Require(xml.GetNodePointer(first, last, 1, path, u"") == k,
            "a search over a node's own range does not start with the node");
    CheckAttributes(xml, k, path);
    // Decoding never lengthens the text, and each line end adds one LF.
    std::size_t room = 0;
    for (std::int32_t j = table[static_cast<std::size_t>(k)].nBegLine; j <= lineCount; ++j)
      room += lines[static_cast<std::size_t>(j) - 1].size() + 1;
    Require(xml.NodeText(k).size() <= room, "element text longer than the lines it is read from");
  }

  const String& raw = lines.back();
  if (raw.find(u'\t') != String::npos) {
    const String element = GenLib::GetPiece(raw, u"\t", 1);
    const String attribute = GenLib::GetPiece(raw, u"\t", 2);
    // The wanted value and default as text, left out, null (no text at all) or a number.
    const Variant value = valueKind == 0   ? Variant(GenLib::GetPiece(raw, u"\t", 3))
                          : valueKind == 1 ? Variant::Missing()
                          : valueKind == 2 ? Variant::Null()
                                           : Variant(std::int32_t{7});
    if (valueKind == 2) {
      Require(fuzz::FailsWith(
                  ErrorKind::Conversion,
                  [&] { xml.GetNodePointer(nBeg, nEnd, nCount, element, attribute, value); }) &&
                  fuzz::FailsWith(
                      ErrorKind::Conversion,
                      [&] { xml.NodeValue(nBeg, nEnd, nCount, element, attribute, value); }),
              "a null value or default was converted to text");
    }
    expectSearch(nBeg, nEnd, nCount, element);
    std::int32_t found = 0;
    const auto kinds = {ErrorKind::Index, ErrorKind::Overflow, ErrorKind::Conversion};
    if (fuzz::Answers(
            kinds,
            [&] { found = xml.GetNodePointer(nBeg, nEnd, nCount, element, attribute, value); }) &&
        found != 0) {
      Require(found >= std::max(nBeg, 1) && found <= (nEnd <= 0 ? n : nEnd) &&
                  (found > known || Matches(element, table[static_cast<std::size_t>(found)].cPath)),
              "a search found a node outside its range or of another path");
    }
    fuzz::Answers(kinds, [&] { xml.NodeValue(nBeg, nEnd, nCount, element, attribute, value); });
    fuzz::Answers(kinds, [&] { xml.AttributeNames(nBeg, nEnd, nCount, element, attribute); });
  }

  // Stale input: the table stays, and loading attributes from lines that are gone fails.
  xml.ClearInput();
  if (n > 0) fuzz::Answers({ErrorKind::Index}, [&] { xml.NodeValue(0, 0, 1, u"*", u"x"); });
  for (const String& line : lines) xml.AddInput(line);
  Require(SameTable(xml, n, slots, table), "the queries changed the node table");
  xml.Parse();
  Require(SameTable(xml, n, slots, table), "a second Parse of the same lines gives another table");
  Require(xml.GetNodePointer(0, 0, 1, u"*", u"") == (n > 0 ? 1 : 0),
          "the object stopped answering");

  // Attributes are read from the lines as they are now: after the lines change under the node
  // table, an object that searched before answers like one that never did.
  const std::vector<String> before = Probe(xml, table, pick);
  Require(Probe(xml, table, pick) == before, "repeating the searches changed their answers");
  std::vector<String> changed = lines;
  for (std::size_t i = 0; i + 1 < changed.size(); i += 2) std::swap(changed[i], changed[i + 1]);
  PELMXML fresh;
  for (const String& line : lines) fresh.AddInput(line);
  fresh.Parse();
  for (PELMXML* object : {&xml, &fresh}) {
    object->ClearInput();
    for (const String& line : changed) object->AddInput(line);
  }
  Require(Probe(xml, table, pick) == Probe(fresh, table, pick),
          "searches answer from lines that are gone");
  return 0;
}
