/*
 * Drives random sessions through three implementations side by side, the plain ReferenceModel, the
 * detail tables gathered in Optimised and the public PELMXML object, and reports where they part.
 * Trial::Run picks the steps: changes of the input lines go to all three sides, while parses and
 * queries pass through Compare, which takes the model's outcome as the expected one. CompareTables
 * checks the state behind those outcomes, namely the lines, the node slots and the attribute
 * table. Query patterns come from pools that Harvest fills from the model, so that searches often
 * hit something, and harvested_ turns false when lines or nodes change.
 */
#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "parse/attribute_table.hpp"
#include "parse/input_lines.hpp"
#include "parse/message_generator.hpp"
#include "parse/node_query.hpp"
#include "parse/node_table.hpp"
#include "parse/parser.hpp"
#include "parse/reference_model.hpp"
#include "parse/value_index.hpp"
#include "support/differential_session.hpp"
#include "support/outcome.hpp"

#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace pelm {
namespace {

using testing::Attempt;
using testing::Describe;
using testing::Number;
using testing::Outcome;
using testing::Quote;
using testing::ReferenceModel;

// The reading side as the component holds it, with its tables in reach.
struct Optimised {
  detail::InputLines input;
  detail::NodeTable nodes;
  detail::AttributeTable attributes;
  detail::SuffixMatches suffixes;
  detail::ValueIndex index;
  detail::QueryContext Queries() { return {input, nodes, attributes, suffixes, index}; }
};

// Text that exercises every row of both scanners: tag openers and closers, spaces next to tabs,
// line ends inside tags, quotes of both kinds, entity references, names holding ".".
// clang-format off
const char16_t* const kFragments[] = {
    u"<", u">", u"/", u"</", u"<!", u"<!--", u"-->", u"<?", u"?>", u"/>", u" />", u"/ >",
    u" ", u"  ", u"\t", u"\r", u"\n", u"=", u"\"", u"'",
    u"<![CDATA[", u"]]>", u"]", u"<!DOCTYPE a [", u"]>", u"--", u"-", u" x=\">\"", u"='/>'",
    u"a", u"b", u"JMF", u"Query", u"Param", u"Name", u"NAME", u"FileName",
    u"a.b", u".", u"x.", u".y", u"<a>", u"</a>", u"<a/>", u"<b ", u"<?pi?>", u"<?xml ",
    u" Name=\"A\"", u" Value='1'", u" Type=\"X\"", u" k=\"\"", u" e f = \"3\"", u"c=\"1\"d=\"2\"",
    u"&amp;", u"&", u";", u"&lt;x;", u"&quot;", u"text", u"\u00e9", u"\u4e2d", u"{", u"}",
    u"&apos;", u"&#65;", u"&#x1F600;", u"&#10;", u"\r\n"};
// clang-format on

class Trial : public testing::DifferentialSession {
 public:
  explicit Trial(std::uint32_t seed) : DifferentialSession(seed) {}

  // Runs one generated session; false after the first difference.
  bool Run() {
    // A new object has no node table at all, and no input store until the first line.
    if (OneIn(4)) {
      Search();
      BegEnd();
    }
    for (const String& line : Lines())
      Do("AddInput(" + Quote(line) + ")", [&] { return AddInput(line); });
    Do("Parse", [&] { return Parse(); });
    // ok_ ends the session at the first difference, since later steps would run on sides that are
    // already out of step.
    for (int step = 0; step < 60 && ok_; ++step) {
      const std::size_t pick = Below(100);
      if (pick < 45) {
        Search();
      } else if (pick < 60) {
        Value();
      } else if (pick < 70) {
        Names();
      } else if (pick < 80) {
        BegEnd();
      } else if (pick < 86) {
        Do("Parse", [&] { return Parse(); });
      } else if (pick < 94) {
        const String line = Line();
        Do("AddInput(" + Quote(line) + ")", [&] { return AddInput(line); });
      } else if (pick < 95) {
        // Only the lines go: the model keeps its nodes, so a later query that loads attributes
        // meets positions on lines that no longer exist and has to fail alike on all sides.
        Do("ClearInput", [&] {
          ClearInput();
          return Outcome{};
        });
      } else {
        // The lines again, all or the first ones, some changed: the node table keeps the old
        // positions, and nodes on the lines that are gone can no longer be loaded.
        std::vector<String> lines = reference_.InputLines();
        if (lines.size() > 1) {
          // Slot 0 is a placeholder that holds no input, so at least one entry is kept here and
          // the next statement drops it. With 3 lines there are 4 entries; 1 + Below(4) keeps 1 to
          // 4 of them, which leaves 0 to 3 lines to add again.
          lines.resize(OneIn(2) ? lines.size() : 1 + Below(lines.size()));
          lines.erase(lines.begin());
          if (OneIn(2) && !lines.empty()) Mutate(lines);
        }
        std::string call = "ClearInput, then the lines";
        for (const String& line : lines) call += " " + Quote(line);
        Do(call, [&] {
          ClearInput();
          for (const String& line : lines) AddInput(line);
          return Outcome{};
        });
      }
    }
    return ok_;
  }

 private:
  String Line() {
    String line;
    for (std::size_t n = Below(10); n > 0; --n) {
      // Now and then one of many names, so that the table holds many distinct paths, or a
      // name longer than the usual ones.
      if (OneIn(8)) {
        line += u"<n" + Number(static_cast<std::int64_t>(Below(400))) + (OneIn(3) ? u"/>" : u">");
      } else if (OneIn(40)) {
        line += u"<" + String(60 + Below(20), u'L') + (OneIn(2) ? u" " : u">");
      } else if (OneIn(30)) {
        line += LongTag();
      } else {
        line += kFragments[Below(std::size(kFragments))];
      }
    }
    return line;
  }

  // A start tag longer than the blocks its body is read in, its quotes, "=" and ">" falling
  // anywhere in them.
  String LongTag() {
    String tag = u"<t";
    for (std::size_t n = Below(12); n > 0; --n) {
      tag += String(1 + Below(8), OneIn(8) ? u'\t' : u' ') + u"a" + (OneIn(8) ? u" =" : u"=");
      const char16_t quote = OneIn(6) ? u'\'' : u'"';
      tag += quote + String(Below(12), u'v') + (OneIn(4) ? u">" : u"") + (OneIn(6) ? u"=" : u"") +
             (OneIn(10) ? u"\u00e9" : u"") + quote;
    }
    return tag + (OneIn(2) ? u"/>" : u">");
  }

  // Half of the sessions use lines of loose fragments, possibly none at all, so that Parse also
  // runs without input. The others start from a generated message with up to five mutations, which
  // stays close to well-formed and reaches deeper nesting.
  std::vector<String> Lines() {
    std::vector<String> lines;
    if (OneIn(2)) {
      for (std::size_t n = Below(12); n > 0; --n) lines.push_back(Line());
      return lines;
    }
    testing::MessageGenerator generator(static_cast<std::uint32_t>(random_()));
    for (const std::string& line : generator.Message()) lines.push_back(FromUtf8(line));
    for (std::size_t n = Below(6); n > 0; --n) Mutate(lines);
    return lines;
  }

  // Needs at least one line, because an index is drawn from the size. The position may equal the
  // line's length: inserting and splitting accept that, while erasing and replacing a character
  // check for it first.
  void Mutate(std::vector<String>& lines) {
    String& line = lines[Below(lines.size())];
    const std::size_t at = Below(line.size() + 1);
    switch (Below(5)) {
      case 0:
        line.insert(at, kFragments[Below(std::size(kFragments))]);
        break;
      case 1:
        if (at < line.size()) line.erase(at, 1);
        break;
      case 2: {  // a line end in the middle of the line
        // The tail is copied out before the insertion, which may move the strings and leave the
        // reference to the line dangling. Splitting "ab<c" at 2 gives "ab" followed by a new line
        // "<c".
        const String rest = line.substr(at);
        line.resize(at);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(&line - lines.data()) + 1, rest);
        break;
      }
      case 3:
        for (char16_t& c : line) {
          // A tab is not just another space to the scanner: "/ >" inside a tag closes the element,
          // because spaces are skipped when looking back for the "/", but with a tab in between
          // the tab is what is found and the element stays open.
          if (c == u' ' && OneIn(3)) c = u'\t';
        }
        break;
      default:
        if (at < line.size()) line[at] = OneIn(2) ? u'"' : u'\'';
        break;
    }
  }

  // Patterns taken from what the current node table holds, and some that match nothing.
  void Harvest() {
    paths_.assign({u"", u"JMF.Query", u"a.b", u"x"});
    names_.assign({u"", u"Name", u"{name}", u"{}", u"{", u"}", u"Missing"});
    values_.assign({u"", u"A", u"1", u"zz"});
    // GetAttributes overwrites the attribute table, which CompareTables holds against the other
    // sides, so the harvest works on a copy and leaves the model as the last step left it.
    ReferenceModel copy = reference_;
    const auto& nodes = copy.Nodes();
    for (std::int32_t i = 1; i <= copy.NodeCount(); ++i) {
      paths_.push_back(nodes[static_cast<std::size_t>(i)].cPath);
      // A node whose lines have been cleared throws here. That is expected, and the attributes
      // read before the failure are still harvested below.
      try {
        copy.GetAttributes(i);
      } catch (const Error&) {
      }
      for (const auto& a : copy.Attributes()) {
        names_.push_back(a.name);
        // A pattern in braces matches without regard to case, so the upper-case form of a name
        // must still find it: "Name" is harvested both as itself and as "{NAME}". Only ASCII
        // letters are changed here.
        String upper = a.name;
        for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
        names_.push_back(u"{" + upper + u"}");
        values_.push_back(a.value);
      }
    }
    harvested_ = true;
  }

  template <class T>
  const T& Pick(const std::vector<T>& pool) {
    return pool[Below(pool.size())];
  }

  struct Query {
    std::int32_t beg = 0;
    std::int32_t end = 0;
    std::int16_t count = 1;
    String element;
    String attribute;
    Variant value;
  };

  // Draws the pattern first, either new or from the recent ones, and then a fresh range, count and
  // value in both cases. A repeated search thus differs from the earlier one only in those.
  Query NewSearch() {
    if (!harvested_) Harvest();
    const auto slots = static_cast<std::int32_t>(reference_.Nodes().size());
    Query s;
    // Searches repeat with other ranges, counts and values, as a client's loop does.
    if (!recent_.empty() && OneIn(2)) {
      s = Pick(recent_);
    } else {
      const String& path = Pick(paths_);
      switch (Below(4)) {
        case 0:
          // Cuts the path at any point, also in the middle of a name. "JMF.Query" cut at 4 gives
          // "*Query", and cut at its full length gives "*", which matches each path.
          s.element = u"*" + path.substr(Below(path.size() + 1));
          break;
        case 1:
          s.element = OneIn(3) ? u"*" : u"*x";
          break;
        default:
          s.element = path;
          break;
      }
      s.attribute = OneIn(4) ? String() : Pick(names_);
      // Stored before the range, count and value are drawn, so only the element and attribute
      // patterns carry over. The list is not emptied when the input changes, so old patterns also
      // run against new tables.
      recent_.push_back(s);
      if (recent_.size() > 6) recent_.erase(recent_.begin());
    }
    // The lower limit of 1 keeps the range valid while there are no nodes.
    const std::int32_t node = Between(1, std::max(reference_.NodeCount(), 1));
    switch (Below(5)) {
      case 0:
      case 1:
        // Bounds of 0 or less stand for the first and the last node. Values past the last slot
        // make the search run off the table, where the model throws an index error that the other
        // sides must match.
        s.beg = OneIn(2) ? 0 : Between(-2, slots + 2);
        s.end = OneIn(2) ? 0 : Between(-2, slots + 2);
        break;
      case 2:  // a subtree, as GetNodeBegEnd gives it
        s.beg = node;
        // nLastNode is still 0 for a node that was never closed, and an end of 0 makes the search
        // run to the last node. Before the first parse there are no slots to read, hence the
        // check.
        s.end = node < slots ? reference_.Nodes()[static_cast<std::size_t>(node)].nLastNode : 0;
        break;
      case 3:
        s.beg = OneIn(2) ? 0 : node;
        s.end = node;
        break;
      default:
        s.beg = 0;
        s.end = 0;
        break;
    }
    // Counts of 1 and below stop at the first match, since the count is reduced before it is
    // tested. With -32768 that reduction leaves the range of int16_t, and 32767 asks for more
    // matches than a session is likely to hold.
    static const std::int16_t kCounts[] = {-32768, -5, 0, 1, 1, 1, 2, 3, 32767};
    s.count = kCounts[Below(std::size(kCounts))];
    switch (Below(8)) {
      case 0:
        s.value = Variant::Missing();
        break;
      case 1:
        s.value = Variant(static_cast<std::int16_t>(1));
        break;
      case 2:
        s.value = OneIn(4) ? Variant::Null() : Variant(true);
        break;
      default:
        s.value = Variant(Pick(values_));
        break;
    }
    return s;
  }

  std::string Call(const char* op, const Query& s, const std::string& last) {
    return std::string(op) + "(" + std::to_string(s.beg) + ", " + std::to_string(s.end) + ", " +
           std::to_string(s.count) + ", " + Quote(s.element) + ", " + Quote(s.attribute) + ", " +
           last + ")";
  }

  void Search() {
    const Query s = NewSearch();
    Do(Call("GetNodePointer", s, Describe(s.value)), [&] {
      return Compare(
          [&] {
            return Number(
                reference_.GetNodePointer(s.beg, s.end, s.count, s.element, s.attribute, s.value));
          },
          [&] {
            detail::QueryContext q = optimised_.Queries();
            return Number(
                detail::GetNodePointer(q, s.beg, s.end, s.count, s.element, s.attribute, s.value));
          },
          [&] {
            return Number(
                object_.GetNodePointer(s.beg, s.end, s.count, s.element, s.attribute, s.value));
          });
    });
  }

  void Value() {
    const Query s = NewSearch();
    // The drawn value serves as the default to return here; the model searches without a value to
    // match.
    Do(Call("NodeValue", s, Describe(s.value)), [&] {
      return Compare(
          [&] {
            return reference_.NodeValue(s.beg, s.end, s.count, s.element, s.attribute, s.value);
          },
          [&] {
            detail::QueryContext q = optimised_.Queries();
            return detail::NodeValue(q, s.beg, s.end, s.count, s.element, s.attribute, s.value);
          },
          [&] {
            return object_.NodeValue(s.beg, s.end, s.count, s.element, s.attribute, s.value);
          });
    });
  }

  void Names() {
    const Query s = NewSearch();
    Do(Call("AttributeNames", s, ""), [&] {
      return Compare(
          [&] { return reference_.AttributeNames(s.beg, s.end, s.count, s.element, s.attribute); },
          [&] {
            detail::QueryContext q = optimised_.Queries();
            return detail::AttributeNames(q, s.beg, s.end, s.count, s.element, s.attribute);
          },
          [&] { return object_.AttributeNames(s.beg, s.end, s.count, s.element, s.attribute); });
    });
  }

  void BegEnd() {
    // Reaches one below the first slot and one past the last valid index and beyond, so that the
    // failing calls are drawn too.
    const std::int32_t current =
        Between(-1, static_cast<std::int32_t>(reference_.Nodes().size()) + 1);
    Do("GetNodeBegEnd(" + std::to_string(current) + ")", [&] {
      const auto call = [current](auto&& get) {
        return [current, get] {
          // Neither start value can be drawn as the current node, which is at least -1, so an
          // output that was not written is recognisable.
          std::int32_t beg = -7;
          std::int32_t end = -9;
          try {
            get(current, beg, end);
          } catch (const Error&) {
            // the outputs as the failure left them
            if (beg != current || end != -9) return String(u"outputs changed");
            throw;
          }
          return Number(beg) + u" " + Number(end);
        };
      };
      return Compare(call([&](std::int32_t c, std::int32_t& b, std::int32_t& e) {
                       reference_.GetNodeBegEnd(c, b, e);
                     }),
                     call([&](std::int32_t c, std::int32_t& b, std::int32_t& e) {
                       detail::GetNodeBegEnd(optimised_.nodes, c, b, e);
                     }),
                     call([&](std::int32_t c, std::int32_t& b, std::int32_t& e) {
                       object_.GetNodeBegEnd(c, b, e);
                     }));
    });
  }

  void ClearInput() {
    reference_.ClearInput();
    optimised_.input.ClearInput();
    object_.ClearInput();
    // The harvested attribute names and values were read from lines that are now gone.
    harvested_ = false;
  }

  Outcome AddInput(const String& line) {
    reference_.AddInput(line);
    optimised_.input.AddInput(line);
    object_.AddInput(line);
    harvested_ = false;
    return {};
  }

  Outcome Parse() {
    harvested_ = false;
    // Parsing returns nothing, so the empty texts let Compare see only whether the sides fail
    // alike. The nodes themselves are compared in CompareTables.
    return Compare(
        [&] {
          reference_.Parse();
          return String();
        },
        [&] {
          detail::Parse(optimised_.input, optimised_.nodes);
          return String();
        },
        [&] {
          object_.Parse();
          return String();
        });
  }

  // The three outcomes must agree; the first is the result.
  Outcome Compare(const std::function<String()>& reference,
                  const std::function<String()>& optimised, const std::function<String()>& object) {
    // All three calls run before anything is compared, so a difference on one side does not keep
    // another from taking the step.
    const Outcome expected = Attempt(reference);
    const Outcome got = Attempt(optimised);
    const Outcome facade = Attempt(object);
    if (!(got == expected)) Differ("result", Describe(expected), Describe(got));
    if (!(facade == expected))
      Differ("result of the component", Describe(expected), Describe(facade));
    return expected;
  }

  void CompareTables() override {
    if (!ok_) return;
    const auto& lines = reference_.InputLines();
    if (optimised_.input.HasSlots() != !lines.empty() ||
        optimised_.input.Count() != std::max(reference_.InputCount(), 0)) {
      return Differ("input count", std::to_string(reference_.InputCount()),
                    std::to_string(optimised_.input.Count()));
    }
    // Starts at 1 because slot 0 holds no input line.
    for (std::size_t j = 1; j < lines.size(); ++j) {
      if (optimised_.input.Line(static_cast<std::int32_t>(j)).ToString() != lines[j])
        return Differ("input line " + std::to_string(j), Quote(lines[j]), "another text");
    }
    const auto& nodes = reference_.Nodes();
    // The number of slots is compared as well as the number of nodes, because searches may name
    // slots past the last node. For 2 lines the model starts with 3 slots, 0 to 2, and the third
    // node enlarges that to 13, so the highest slot must then be 12.
    if (optimised_.nodes.Count() != reference_.NodeCount() ||
        optimised_.nodes.HighestSlot() + 1 != static_cast<std::int32_t>(nodes.size()) ||
        object_.NodeCount() != reference_.NodeCount() ||
        object_.NodeSlotCount() != static_cast<std::int32_t>(nodes.size())) {
      return Differ("node count and slots",
                    std::to_string(reference_.NodeCount()) + "/" + std::to_string(nodes.size()),
                    std::to_string(optimised_.nodes.Count()) + "/" +
                        std::to_string(optimised_.nodes.HighestSlot() + 1));
    }
    // Runs over the unused slots too, including slot 0, as a query with an explicit range can read
    // them.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const NodeEntry got = optimised_.nodes.Entry(static_cast<std::int32_t>(i));
      if (!(got == nodes[i]) || !(object_.Node(static_cast<std::int32_t>(i)) == nodes[i])) {
        return Differ("node " + std::to_string(i), Show(nodes[i]), Show(got));
      }
    }
    // Right after the step, before anything changes the lines: as a query reads the table.
    detail::LoadDeferred(optimised_.nodes, optimised_.input, optimised_.attributes);
    const auto& attributes = reference_.Attributes();
    // Joining the entries into one text checks names, values, their order and their number in a
    // single comparison, and gives the report both tables in full.
    std::string expected;
    std::string got;
    for (const auto& a : attributes) expected += Quote(a.name) + "=" + Quote(a.value) + " ";
    for (const auto& a : optimised_.attributes.Entries())
      got += Quote(a.name) + "=" + Quote(a.value) + " ";
    if (expected != got) Differ("attribute table", expected, got);
  }

  static std::string Show(const NodeEntry& e) {
    return Quote(e.cPath) + " " + Quote(e.cMarker) + " level " + std::to_string(e.nLevel) +
           " last " + std::to_string(e.nLastNode) + " " + std::to_string(e.nBegLine) + ":" +
           std::to_string(e.nBegPos) + "-" + std::to_string(e.nEndLine) + ":" +
           std::to_string(e.nEndPos);
  }

  ReferenceModel reference_;
  Optimised optimised_;
  PELMXML object_;
  bool harvested_ = false;
  std::vector<String> paths_;
  std::vector<String> names_;
  std::vector<String> values_;
  std::vector<Query> recent_;
};

TEST(ReferenceDifferential, GeneratedSessionsAgreeWithThePlainAlgorithms) {
  testing::RunSessions<Trial>(3000);
}

}  // namespace
}  // namespace pelm
