/*
 * Checks the node table that Parse builds from an object's input lines: each node's path, marker,
 * level, last node, and start and end positions. Most tests pass cases to ExpectTables, which
 * parses the lines, turns the slots into strings through Table and Describe, and compares them
 * with rows written by hand. The others drive an object directly to look at slot counts, path
 * lookup, repeated parses and the depth limits. Input must be added before Parse and the table
 * read after it; lines pile up until ClearInput. Nodes count from 1, and slot 0 takes what end
 * tags write when no node is open.
 */
#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "parse/message.hpp"
#include "support/fails_with.hpp"

#include <span>
#include <string>
#include <vector>

namespace pelm {
// GoogleTest finds this by argument-dependent lookup when it prints a NodeEntry in a failed
// comparison, so it stands in the named namespace and not in the unnamed one below, where that
// lookup would miss it.
void PrintTo(const NodeEntry& e, std::ostream* os);
}

namespace pelm {
namespace {

using testing::FailsWith;
using testing::Load;

// The braces fill the fields by position, so the parameters must keep the order of NodeEntry's
// fields: four that describe the node, then line and position of its start and of its end.
NodeEntry Entry(const char16_t* path, const char16_t* marker, std::int16_t level, std::int32_t last,
                std::int32_t begLine, std::int32_t begPos, std::int32_t endLine,
                std::int32_t endPos) {
  return {path, marker, level, last, begLine, begPos, endLine, endPos};
}

// Starts at 1 and includes NodeCount(), so slot 0 is left out; tests that care about slot 0 use
// Table.
std::vector<NodeEntry> Nodes(const PELMXML& object) {
  std::vector<NodeEntry> nodes;
  for (std::int32_t i = 1; i <= object.NodeCount(); ++i) nodes.push_back(object.Node(i));
  return nodes;
}

// One node as "path marker level last begLine:begPos-endLine:endPos".
std::string Describe(const NodeEntry& e) {
  return ToUtf8(e.cPath) + " '" + ToUtf8(e.cMarker) + "' " + std::to_string(e.nLevel) + " " +
         std::to_string(e.nLastNode) + " " + std::to_string(e.nBegLine) + ":" +
         std::to_string(e.nBegPos) + "-" + std::to_string(e.nEndLine) + ":" +
         std::to_string(e.nEndPos);
}

// Where a failing parse says it failed, as "line:position".
std::string FailedAt(PELMXML& object) {
  // Runs Parse itself, so after a FailsWith check the same lines are parsed and fail a second
  // time. A line or position missing from the error reads as 0, and an exception of another type
  // passes through and fails the test.
  try {
    object.Parse();
  } catch (const Error& error) {
    return std::to_string(error.context().inputLine.value_or(0)) + ":" +
           std::to_string(error.context().inputPosition.value_or(0));
  }
  return "no failure";
}

// Slot 0 and then every node.
std::vector<std::string> Table(const PELMXML& object) {
  // Needs an object that has been parsed: before the first Parse even Node(0) fails with an Index
  // error. After it there is at least the row for slot 0.
  std::vector<std::string> table;
  for (std::int32_t i = 0; i <= object.NodeCount(); ++i) table.push_back(Describe(object.Node(i)));
  return table;
}

}  // namespace

void PrintTo(const NodeEntry& e, std::ostream* os) {
  *os << "{" << ToUtf8(e.cPath) << " '" << ToUtf8(e.cMarker) << "' level " << e.nLevel << " last "
      << e.nLastNode << " " << e.nBegLine << ":" << e.nBegPos << "-" << e.nEndLine << ":"
      << e.nEndPos << "}";
}
namespace {

TEST(Parse, WorkedExampleFieldByField) {
  PELMXML object;
  Load(object, {R"(<?xml version="1.0" encoding="UTF-8" ?>)", R"(<JMF SenderID="A" Version="1.2">)",
                "  <!-- reply -->", R"(  <Response ID="R1" Type="Status">)",
                R"(    <DeviceInfo DeviceStatus="Idle" />)",
                "    <Notification>text</Notification>", "  </Response>", "</JMF>"});
  EXPECT_EQ(object.NodeCount(), 6);
  // One slot for each of the eight lines, plus slot 0.
  EXPECT_EQ(object.NodeSlotCount(), 9);
  // Positions count from 1 and the end is that of the closing ">". Response starts after two
  // spaces, at 4:3, and "  </Response>" ends at 7:13; its last node is 6 because Notification was
  // the latest node recorded when it closed. The marker is "<>" when ">" or "/>" follows the name
  // directly, "<*" when something else ends the name, and empty for a comment.
  const std::vector<NodeEntry> expected = {
      Entry(u"?xml", u"<*", 1, 1, 1, 1, 1, 39),
      Entry(u"JMF", u"<*", 1, 6, 2, 1, 8, 6),
      Entry(u"JMF.*CMT*", u"", 2, 3, 3, 3, 3, 16),
      Entry(u"JMF.Response", u"<*", 2, 6, 4, 3, 7, 13),
      Entry(u"JMF.Response.DeviceInfo", u"<*", 3, 5, 5, 5, 5, 38),
      Entry(u"JMF.Response.Notification", u"<>", 3, 6, 6, 5, 6, 37),
  };
  EXPECT_EQ(Nodes(object), expected);
  // Slots that exist but hold no node read as a default NodeEntry; 9 is the first index past the
  // table.
  for (std::int32_t empty : {0, 7, 8}) EXPECT_EQ(object.Node(empty), NodeEntry{}) << empty;
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { object.Node(9); }));
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { object.Node(-1); }));
}

// The whole table is compared, so an extra or a missing node fails a case as surely as a wrong
// field does.
struct ScanCase {
  const char* label;
  std::vector<std::string> lines;
  std::vector<std::string> table;  // slot 0, then the nodes
};

// Each case's lines, parsed by a new object and by one that parsed the cases before, give its
// table: nothing that an object keeps from one parse to the next shows in the next table.
void ExpectTables(std::span<const ScanCase> cases) {
  // Lives across all the cases of one call, so each case also runs on whatever the earlier ones
  // left behind; the order of the cases decides which leftovers are tried.
  PELMXML reused;
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.label);
    PELMXML object;
    // Drops only the input. Without it the lines of the earlier cases would be parsed again before
    // this case's own.
    reused.ClearInput();
    for (const std::string& line : c.lines) {
      object.AddInput(FromUtf8(line));
      reused.AddInput(FromUtf8(line));
    }
    object.Parse();
    reused.Parse();
    EXPECT_EQ(Table(object), c.table);
    EXPECT_EQ(Table(reused), c.table);
  }
}

// Slot 0 untouched.
constexpr const char* kSlot0 = " '' 0 0 0:0-0:0";

// Rows read as path, marker, level, last node, start and end. A node that nothing closes keeps
// last node 0 and, unless a tag such as "</>" marks its end, an end equal to its start. In
// "<a><b></a>" the end tag closes b, the innermost node, at 1:10, and a stays open as "1 0
// 1:1-1:1".
TEST(Parse, TagFormsAndOddInput) {
  // In the stray end tag case, "</x>" writes slot 0 and takes the depth to -1, so "<y>" opens at
  // depth 0 with an empty path. "</y>" then closes slot 0, not y, and the depth is -1 again. "<a>"
  // is again at depth 0, and "<b>" is at level 1 with the path "b". The final "</a>" writes slot 0
  // once more, which leaves it with last node 3 and end 4:14.
  const ScanCase cases[] = {
      {"no lines", {}, {kSlot0}},
      {"attributes on the next line after a space",
       {"<Response ", R"(ID="R1">)"},
       {kSlot0, "Response '<*' 1 0 1:1-1:1"}},
      {"attributes on the next, indented line",
       {"<Response", R"(  ID="R1">)"},
       {kSlot0, "Response '<*' 1 0 1:1-1:1"}},
      {"attributes on the next line, not indented",
       {"<Response", R"(ID="R1">)", "</Response>"},
       {kSlot0, "Response '<*' 1 1 1:1-3:11"}},
      {"a line end ends the name",
       {"<Resp", "onse></Response>"},
       {kSlot0, "Resp '<*' 1 1 1:1-2:16"}},
      {"'<' ending its line is a start tag",
       {"<a><", "/x>"},
       {kSlot0, "a '<>' 1 0 1:1-1:1", "a.x '<>' 2 0 1:4-1:4"}},
      {"'<' ending its line opens no comment though the next line begins with '!'",
       {"<", "!-- x -->"},
       {kSlot0, "!-- '<*' 1 0 1:1-1:1"}},
      {"a comment ends at its '-->'",
       {"<a><!-- a > b --></a>"},
       {kSlot0, "a '<>' 1 2 1:1-1:21", "a.*CMT* '' 2 2 1:4-1:17"}},
      {"other '<!' tags are comments",
       {"<!DOCTYPE JMF>", "<![CDATA[x]]>"},
       {kSlot0, "*CMT* '' 1 1 1:1-1:14", "*CMT* '' 1 2 2:1-2:13"}},
      {"'>' in a value ends nothing",
       {R"(<a x=">"/><b/>)"},
       {kSlot0, "a '<*' 1 1 1:1-1:10", "b '<>' 1 2 1:11-1:14"}},
      {"an end tag closes the innermost node whatever its name",
       {"<a><b></a>"},
       {kSlot0, "a '<>' 1 0 1:1-1:1", "a.b '<>' 2 2 1:4-1:10"}},
      {"stray end tags write slot 0 and nodes land at depth 0",
       {"</x>", "<y>", "</y>", "<a><b></b></a>"},
       {" '' 0 3 0:0-4:14", " '<>' 0 0 2:1-2:1", " '<>' 0 0 4:1-4:1", "b '<>' 1 3 4:4-4:10"}},
      {"a dotted name is one name in the path",
       {"<a.b><c/></a.b><d/>"},
       {kSlot0, "a.b '<>' 1 2 1:1-1:15", "a.b.c '<>' 2 2 1:6-1:9", "d '<>' 1 3 1:16-1:19"}},
      {"a node at depth 0 has the empty path",
       {"<a.b></a.b></x><c>"},
       {" '' 0 1 0:0-1:15", "a.b '<>' 1 1 1:1-1:11", " '<>' 0 0 1:16-1:16"}},
      {"spaces after '<' are passed over, '<>' records nothing",
       {"< x><></x >"},
       {kSlot0, "x '<>' 1 1 1:1-1:11"}},
      {"spaces between '/' and '>' do not count",
       {R"(<a b="1"/ >)"},
       {kSlot0, "a '<*' 1 1 1:1-1:11"}},
      {"a tab ends the name", {"<a\tb c=\"1\"/>"}, {kSlot0, "a '<*' 1 1 1:1-1:12"}},
      {"CR and LF end the name", {"<a\r\nb/c></a\r\nb/c>"}, {kSlot0, "a '<*' 1 1 1:1-1:17"}},
      {"'/' never enters a name", {"<a/b></a/b>"}, {kSlot0, "ab '<>' 1 1 1:1-1:11"}},
      {"the declaration closes at its '>'",
       {R"(<?xml version="1.0"?><a/>)"},
       {kSlot0, "?xml '<*' 1 1 1:1-1:21", "a '<>' 1 2 1:22-1:25"}},
      {"an element written '<Notify/>' closes at once",
       {"<a><Notify/></a>"},
       {kSlot0, "a '<>' 1 2 1:1-1:16", "a.Notify '<>' 2 2 1:4-1:12"}},
      {"'<Notify/>' with no open node closes what '<Notify />' would close: slot 0",
       {"</x><Notify/>"},
       {" '' 0 1 0:0-1:13", " '<>' 0 0 1:5-1:5"}},
      {"'<Notify />' is recorded at the space",
       {"<a><Notify /></a>"},
       {kSlot0, "a '<>' 1 2 1:1-1:17", "a.Notify '<*' 2 2 1:4-1:13"}},
      {"'<?pi?>' records nothing and changes no node",
       {"<a><?pi?><?pi/?></a>"},
       {kSlot0, "a '<>' 1 1 1:1-1:20"}},
      {"a '<?' tag ends at its '?>' only",
       {"<a><?pi x>y?><?pi>z?></a>"},
       {kSlot0, "a '<>' 1 2 1:1-1:25", "a.?pi '<*' 2 2 1:4-1:13"}},
      {"'</>' marks the end of the innermost node, which stays open",
       {"<a></>"},
       {kSlot0, "a '<>' 1 0 1:1-1:6"}},
      {"after '</>' the node stays open at its depth, and its close overwrites the end",
       {"<a></><b/></a>"},
       {kSlot0, "a '<>' 1 2 1:1-1:14", "a.b '<>' 2 2 1:7-1:10"}},
      {"'</>' at the top level marks slot 0", {"<//>"}, {" '' 0 0 0:0-1:4"}},
      {"an end tag written '</a/>' only marks the end",
       {"<a></a/>"},
       {kSlot0, "a '<>' 1 0 1:1-1:8"}},
      {"text between tags is passed over", {"a<b>x > y</b>z"}, {kSlot0, "b '<>' 1 1 1:2-1:13"}},
  };
  ExpectTables(cases);
}

// Comments, CDATA sections, declarations and instructions end where XML ends them, over lines
// too, and nothing inside them records, closes or moves a node.
TEST(Parse, MarkupEndsWhereXmlEndsIt) {
  // Brackets hold a declaration open: in "<![CDATX a>]>" the ">" at 11 lies inside "[", so the tag
  // runs to 13. A CDATA section looks for "]]>" alone: in "<a><![CDATA[<b> ]> ]]]></a>" the "]>"
  // at 17 is passed over and the section ends at 23, with the third "]" belonging to its text.
  const ScanCase cases[] = {
      {"tags inside a comment",
       {R"(<a><!-- <b x="1"> </a> --><c/></a>)"},
       {kSlot0, "a '<>' 1 3 1:1-1:34", "a.*CMT* '' 2 2 1:4-1:26", "a.c '<>' 2 3 1:27-1:30"}},
      {"a comment over lines",
       {"<a><!-- x", "<b/> -->", "<c/></a>"},
       {kSlot0, "a '<>' 1 3 1:1-3:8", "a.*CMT* '' 2 2 1:4-2:8", "a.c '<>' 2 3 3:1-3:4"}},
      {"the '--' of '<!--' does not close it",
       {"<!--><a/>--><!---><b/>--><!---->"},
       {kSlot0, "*CMT* '' 1 1 1:1-1:12", "*CMT* '' 1 2 1:13-1:25", "*CMT* '' 1 3 1:26-1:32"}},
      {"'<!' at the end of a line, '--' on the next",
       {"<a><!-", "- > --></a>"},
       {kSlot0, "a '<>' 1 2 1:1-2:11", "a.*CMT* '' 2 2 1:4-2:7"}},
      {"CDATA holding '<' and '>'",
       {"<a><![CDATA[<b> ]> ]]]></a>"},
       {kSlot0, "a '<>' 1 2 1:1-1:27", "a.*CMT* '' 2 2 1:4-1:23"}},
      {"a doctype with quotes and an internal subset",
       {R"(<!DOCTYPE a SYSTEM "a>b" [)", R"(  <!ENTITY e "]>"> <!-- it's > ]> -->)", "]><a/>"},
       {kSlot0, "*CMT* '' 1 1 1:1-3:2", "a '<>' 1 2 3:3-3:6"}},
      {"an instruction in the subset may hold quotes, ']' and '>'",
       {"<!DOCTYPE a [ <?pi it's ]> ?> ]><a/>"},
       {kSlot0, "*CMT* '' 1 1 1:1-1:32", "a '<>' 1 2 1:33-1:36"}},
      {"a '<![' tag that is no CDATA section keeps its subset open",
       {"<![CDATX a>]><a/>"},
       {kSlot0, "*CMT* '' 1 1 1:1-1:13", "a '<>' 1 2 1:14-1:17"}},
      {"the declaration closes at its '?>' only",
       {R"(<?xml version="1.0>"?><a/>)"},
       {kSlot0, "?xml '<*' 1 1 1:1-1:22", "a '<>' 1 2 1:23-1:26"}},
  };
  ExpectTables(cases);
}

// A line end is a character of the message, as in XML: a "-->", "]]>" or "?>" split by one ends
// nothing, and the markup runs on to the next one whole.
TEST(Parse, TerminatorsSplitByALineEndEndNothing) {
  const ScanCase cases[] = {
      {"'-' and '->'",
       {"<a><!-- -", "-> --></a>"},
       {kSlot0, "a '<>' 1 2 1:1-2:10", "a.*CMT* '' 2 2 1:4-2:6"}},
      {"'--' and '>'",
       {"<a><!-- --", "> --></a>"},
       {kSlot0, "a '<>' 1 2 1:1-2:9", "a.*CMT* '' 2 2 1:4-2:5"}},
      {"a CR before the line end",
       {"<a><!-- -\r", "-> --></a>"},
       {kSlot0, "a '<>' 1 2 1:1-2:10", "a.*CMT* '' 2 2 1:4-2:6"}},
      {"']' and ']>'",
       {"<a><![CDATA[x]", "]>]]></a>"},
       {kSlot0, "a '<>' 1 2 1:1-2:9", "a.*CMT* '' 2 2 1:4-2:5"}},
      {"']]' and '>', the elements after it inside the section",
       {"<R><![CDATA[if (a[b[0]]", "> 1) <x>]]><y/></R>"},
       {kSlot0, "R '<>' 1 3 1:1-2:19", "R.*CMT* '' 2 2 1:4-2:11", "R.y '<>' 2 3 2:12-2:15"}},
      {"'?' and '>'",
       {"<a><?pi x?", "> ?></a>"},
       {kSlot0, "a '<>' 1 2 1:1-2:8", "a.?pi '<*' 2 2 1:4-2:4"}},
      {"'?' and '>' after the target",
       {"<a><?pi?", "> ?></a>"},
       {kSlot0, "a '<>' 1 2 1:1-2:8", "a.?pi? '<*' 2 2 1:4-2:4"}},
      {"a comment and an instruction in a doctype's subset",
       {"<!DOCTYPE a [ <!-- ]> -", "-> ]> --> <?pi ]> ?", "> ]> ?> ]><a/>"},
       {kSlot0, "*CMT* '' 1 1 1:1-3:10", "a '<>' 1 2 3:11-3:14"}},
  };
  ExpectTables(cases);
}

// A quoted value after "=" runs to the same quote; a quote anywhere else is a character.
TEST(Parse, QuotedValuesAreOpaque) {
  // In the last case the ">" at 10 ends the tag of a as a start tag, and the "/>" after it is
  // text. "</r>" therefore closes a at 18, and r is never closed. In the case of values ending in
  // "=", the quote that closes a value itself stands after "="; taking it for an opening quote
  // would hide the tag's real end.
  const ScanCase cases[] = {
      {"'>' and '/>' in values",
       {R"(<r><a x="/>" y='>'/><b/></r>)"},
       {kSlot0, "r '<>' 1 3 1:1-1:28", "r.a '<*' 2 2 1:4-1:20", "r.b '<>' 2 3 1:21-1:24"}},
      {"white space and line ends around '='",
       {"<r><a x =	", R"(  '>'/><b/></r>)"},
       {kSlot0, "r '<>' 1 3 1:1-2:15", "r.a '<*' 2 2 1:4-2:7", "r.b '<>' 2 3 2:8-2:11"}},
      {"a value over lines",
       {R"(<r><a x="1>)", R"(/>"/><b/></r>)"},
       {kSlot0, "r '<>' 1 3 1:1-2:13", "r.a '<*' 2 2 1:4-2:5", "r.b '<>' 2 3 2:6-2:9"}},
      {"the other quote inside a value",
       {R"(<r><a x="'>" y='">'/><b/></r>)"},
       {kSlot0, "r '<>' 1 3 1:1-1:29", "r.a '<*' 2 2 1:4-1:21", "r.b '<>' 2 3 1:22-1:25"}},
      {"values ending in '=' and a value after '= '",
       {R"(<r><a x="YWI=" y= ">"/><b/></r>)"},
       {kSlot0, "r '<>' 1 3 1:1-1:31", "r.a '<*' 2 2 1:4-1:23", "r.b '<>' 2 3 1:24-1:27"}},
      {"a quote not after '=' opens no value",
       {R"(<r><a b"c>d"/></r>)"},
       {kSlot0, "r '<>' 1 0 1:1-1:1", "r.a '<*' 2 2 1:4-1:18"}},
  };
  ExpectTables(cases);
}

// A start tag carried over to a line that ends it at once: nothing before the line is read, which
// the sanitizer build sees when the line is long enough to begin a block of the store.
TEST(Parse, StartTagEndingAtTheStartOfALine) {
  // Shifts the later tags by 9000: in the first case "/>" fills positions 1 and 2, so "<b/>"
  // starts at 9003. In the third case ">" leaves a open, so b becomes its child.
  const std::string far(9000, ' ');
  const ScanCase cases[] = {
      {"'/>'",
       {R"(<r><a x="1")", "/>" + far + "<b/></r>"},
       {kSlot0, "r '<>' 1 3 1:1-2:9010", "r.a '<*' 2 2 1:4-2:2", "r.b '<>' 2 3 2:9003-2:9006"}},
      {"' />'",
       {R"(<r><a x="1")", " />" + far + "<b/></r>"},
       {kSlot0, "r '<>' 1 3 1:1-2:9011", "r.a '<*' 2 2 1:4-2:3", "r.b '<>' 2 3 2:9004-2:9007"}},
      {"'>'",
       {R"(<r><a x="1")", ">" + far + "<b/></a></r>"},
       {kSlot0, "r '<>' 1 3 1:1-2:9013", "r.a '<*' 2 3 1:4-2:9009",
        "r.a.b '<>' 3 3 2:9002-2:9005"}},
  };
  ExpectTables(cases);
}

// A node's path is the enclosing node's path and its whole name, and its end takes off exactly
// that name.
TEST(Parse, DottedNames) {
  // Taking off one piece instead of the whole name would leave "Root.a.b" after the first sibling,
  // and the second would read "Root.a.b.a.b.c". Empty pieces stay: ".a.", the joining dot and "x."
  // give ".a..x.".
  const ScanCase cases[] = {
      {"siblings with dotted names",
       {"<Root><a.b.c/><a.b.c/></Root>"},
       {kSlot0, "Root '<>' 1 3 1:1-1:29", "Root.a.b.c '<>' 2 2 1:7-1:14",
        "Root.a.b.c '<>' 2 3 1:15-1:22"}},
      {"a child of a dotted name",
       {"<b.c><d/></b.c>"},
       {kSlot0, "b.c '<>' 1 2 1:1-1:15", "b.c.d '<>' 2 2 1:6-1:9"}},
      {"empty pieces",
       {"<.a.><x./></.a.>"},
       {kSlot0, ".a. '<>' 1 2 1:1-1:16", ".a..x. '<>' 2 2 1:6-1:10"}},
  };
  ExpectTables(cases);

  // The pieces of a dotted name are pieces of the path: the path is found piece by piece, the
  // same as the path of nested elements, whichever way the name was read.
  PELMXML object;
  // Node 2 is the first dotted element, 3 to 5 are the nested a, b and c, 6 is the dotted one with
  // an attribute, and 7 is the longer name.
  Load(object, {R"(<Root><a.b.c></a.b.c><a><b><c/></b></a><a.b.c x="1"/><a.b.cdefghijklmnopq/>)",
                "</Root>"});
  const std::int32_t found[] = {2, 5, 6};
  // The count nth starts at 1 and the array at 0. Node 7 is not among the matches, though its last
  // piece begins with "c".
  for (std::int16_t nth = 1; nth <= 3; ++nth)
    EXPECT_EQ(object.GetNodePointer(0, 0, nth, u"Root.a.b.c", u""), found[nth - 1]) << nth;
  EXPECT_EQ(object.GetNodePointer(0, 0, 1, u"Root.a.b.cdefghijklmnopq", u""), 7);
}

// Names are looked up by their bytes when short and by their characters otherwise; the two ways,
// and 8-bit and 16-bit lines, must give the same paths.
TEST(Parse, NamesOfEveryLengthAndWidth) {
  // Positions count characters, not UTF-8 bytes: the euro sign takes three bytes but only position
  // 16, so the first line of the last case ends at 28.
  const ScanCase cases[] = {
      {"names of 15 and 16 characters",
       {"<ABCDEFGHIJKLMNO><ABCDEFGHIJKLMNOP/></ABCDEFGHIJKLMNO>"},
       {kSlot0, "ABCDEFGHIJKLMNO '<>' 1 2 1:1-1:54",
        "ABCDEFGHIJKLMNO.ABCDEFGHIJKLMNOP '<>' 2 2 1:18-1:36"}},
      {"names that differ past their eighth character",
       {"<r><ABCDEFGHIx/><ABCDEFGHIy/><ABCDEFGHIx/></r>"},
       {kSlot0, "r '<>' 1 4 1:1-1:46", "r.ABCDEFGHIx '<>' 2 2 1:4-1:16",
        "r.ABCDEFGHIy '<>' 2 3 1:17-1:29", "r.ABCDEFGHIx '<>' 2 4 1:30-1:42"}},
      {"a name and the same name with one character more, at one place",
       {"<r><Item/><Items/><Item/></r>"},
       {kSlot0, "r '<>' 1 4 1:1-1:29", "r.Item '<>' 2 2 1:4-1:10", "r.Items '<>' 2 3 1:11-1:18",
        "r.Item '<>' 2 4 1:19-1:25"}},
      {"one name under other parents and at other depths",
       {"<a><b><a><b/></a></b></a>"},
       {kSlot0, "a '<>' 1 4 1:1-1:25", "a.b '<>' 2 4 1:4-1:21", "a.b.a '<>' 3 4 1:7-1:17",
        "a.b.a.b '<>' 4 4 1:10-1:13"}},
      {"a 16-bit line and an 8-bit one",
       {"<\u0141><\u00e9 x=\"1\"><b>\u20ac</b></\u00e9></\u0141>", "<\u00e9/>"},
       {kSlot0, "\u0141 '<>' 1 3 1:1-1:28", "\u0141.\u00e9 '<*' 2 3 1:4-1:24",
        "\u0141.\u00e9.b '<>' 3 3 1:13-1:20", "\u00e9 '<>' 1 4 2:1-2:4"}},
  };
  ExpectTables(cases);
}

// A comment takes a node number and a level below the open element, with "*CMT*" standing as its
// name.
TEST(Parse, CommentInsideJmf) {
  PELMXML object;
  Load(object, {"<JMF>", "<!-- a -->", "</JMF>"});
  EXPECT_EQ(object.Node(2).cPath, u"JMF.*CMT*");
}

TEST(Parse, RunsAgainOnTheCurrentLines) {
  PELMXML object;
  Load(object, {"<a>", "<b/>", "</a>"});
  const std::vector<NodeEntry> first = Nodes(object);
  // A second Parse over unchanged lines must rebuild the table, not add to it.
  object.Parse();
  EXPECT_EQ(Nodes(object), first);

  // The table keeps the last parse until the next one.
  object.ClearInput();
  EXPECT_EQ(Nodes(object), first);
  // With no lines left, the new table holds slot 0 alone.
  object.Parse();
  EXPECT_EQ(object.NodeCount(), 0);
  EXPECT_EQ(object.NodeSlotCount(), 1);
}

// One object parsing messages in turn gives each the table a new object gives, however many
// parses lie between two messages that name the same elements at other places: "x" is the
// first node of one and the second of the other.
TEST(Parse, AnObjectParsingMessageAfterMessage) {
  const std::vector<std::string> first = {"<x><y/></x>"};
  const std::vector<std::string> second = {"<w/><x><y/></x>"};
  const std::vector<std::string> other = {"<f><g/></f>"};
  // Clears the input first, so one object can be handed message after message.
  const auto table = [](const std::vector<std::string>& lines, PELMXML& object) {
    object.ClearInput();
    for (const std::string& line : lines) object.AddInput(FromUtf8(line));
    object.Parse();
    return Table(object);
  };
  PELMXML fresh;
  const std::vector<std::string> firstTable = table(first, fresh);
  const std::vector<std::string> secondTable = table(second, fresh);
  const std::vector<std::string> otherTable = table(other, fresh);
  PELMXML reused;
  // Takes every gap from 0 to 299 parses, so something kept by a count that comes round after 256
  // parses would show here. ASSERT stops at the first difference, since the loop runs tens of
  // thousands of parses.
  for (int between = 0; between < 300; ++between) {
    ASSERT_EQ(table(first, reused), firstTable) << between;
    for (int k = 0; k < between; ++k) ASSERT_EQ(table(other, reused), otherTable) << between;
    ASSERT_EQ(table(second, reused), secondTable) << between;
  }
  // A message deeper than the room an object keeps for open nodes, between shallow ones.
  std::string open;
  std::string close;
  for (int depth = 0; depth < 200; ++depth) {
    open += "<d>";
    close += "</d>";
  }
  const std::vector<std::string> deep = {open, close};
  const std::vector<std::string> deepTable = table(deep, fresh);
  // The second round parses the deep message right after a shallow one, which the first round does
  // too, but now on an object that has already been this deep.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(table(deep, reused), deepTable);
    ASSERT_EQ(table(first, reused), firstTable);
  }
}

TEST(Parse, NodeTableGrowsByTenWhenFull) {
  PELMXML object;
  // No slot exists before the first Parse, not even slot 0.
  EXPECT_EQ(object.NodeSlotCount(), 0);
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { object.Node(0); }));

  std::string line;
  for (int n = 0; n < 12; ++n) line += "<a/>";
  object.AddInput(FromUtf8(line));
  // The empty line adds no node but counts as a line, so the table starts with 2 + 1 = 3 slots.
  // Node 3 makes it 13, and node 12 takes the last slot.
  object.AddInput(u"");
  object.Parse();
  EXPECT_EQ(object.NodeCount(), 12);
  EXPECT_EQ(object.NodeSlotCount(), 13);  // 3, then 13 at node 3

  object.ClearInput();
  // Two lines give 3 slots again: the growth of the earlier parse is not carried over.
  Load(object, {"<a/>", "<a/>"});
  EXPECT_EQ(object.NodeSlotCount(), 3);
  // Load does not clear, so this is a third line. The table starts with 4 slots, for 0 to 3, and
  // node 4 grows it to 14.
  Load(object, {"<a/><a/>"});  // three lines, four nodes
  EXPECT_EQ(object.NodeCount(), 4);
  EXPECT_EQ(object.NodeSlotCount(), 14);
}

TEST(Parse, DepthLimits) {
  {
    PELMXML object;
    std::string open;
    // 32767 is the largest std::int16_t, the type used for levels, so the last of these tags sits
    // exactly at the limit.
    for (int n = 0; n < 32767; ++n) open += "<a>";
    object.AddInput(FromUtf8(open));
    object.Parse();
    EXPECT_EQ(object.NodeCount(), 32767);
    EXPECT_EQ(object.Node(32767).nLevel, 32767);
    // Added to the long line, not in place of it: the next Parse reads both and meets this tag
    // with the depth already at 32767. The two spaces put its "<" at position 3.
    object.AddInput(u"  <b>");
    EXPECT_TRUE(FailsWith(ErrorKind::Overflow, [&] { object.Parse(); }));
    // The refused tag leaves no node behind, while those before it stay in the table.
    EXPECT_EQ(object.NodeCount(), 32767);
    EXPECT_EQ(FailedAt(object), "2:3");  // the tag that would open too deep
  }
  {
    PELMXML object;
    std::string close;
    // Each end tag lowers the depth by one from 0, so these reach -32768, the smallest
    // std::int16_t, without failing. The next one would go below it.
    for (int n = 0; n < 32768; ++n) close += "</a>";
    object.AddInput(FromUtf8(close));
    object.Parse();
    EXPECT_EQ(object.Node(0).nEndPos, 4 * 32768);
    object.AddInput(u"</a>");
    EXPECT_TRUE(FailsWith(ErrorKind::Overflow, [&] { object.Parse(); }));
    EXPECT_EQ(FailedAt(object), "2:4");  // its ">"
    // The end tag that fails has written slot 0 before the depth would go too low.
    EXPECT_EQ(object.Node(0).nEndLine, 2);
    EXPECT_EQ(object.Node(0).nEndPos, 4);
  }
}

}  // namespace
}  // namespace pelm
