/*
 * Checks how the attributes of a parsed node are read from the input lines, decoded and put into a
 * table. Parse fills a node table from the lines; GetAttributes then goes back to the lines by the
 * places noted there, so lines changed after the parse change or break the result. The table can
 * answer a repeated load, and the tests make sure that it does so only while it is still valid.
 * FirstAttributeValue reads without a table and is held to the same values and the same error
 * texts.
 */
#include "parse/attribute_table.hpp"

#include <gtest/gtest.h>

#include "parse/parser.hpp"
#include "support/fails_with.hpp"

#include <string>
#include <vector>

namespace pelm::detail {
namespace {

using testing::FailsWith;

// Lines parsed into a node table, with an attribute table to load into.
struct Loaded {
  // The node table refers to places in these lines, so the two belong together: a test that
  // changes the lines without parsing again does so on purpose.
  InputLines lines;
  NodeTable nodes;
  AttributeTable table;

  explicit Loaded(const std::vector<std::string>& text) {
    for (const std::string& line : text) lines.AddInput(FromUtf8(line));
    Parse(lines, nodes);
  }

  // The entries as "name=value" joined by ";".
  std::string Load(std::int32_t node) {
    // Goes through the same table on each call, so a second Load also tests what the first one
    // left behind.
    GetAttributes(node, nodes, lines, table);
    return Entries();
  }
  // Reads the table without loading, which lets a test see what a failed load left in it.
  std::string Entries() const {
    std::string entries;
    for (const AttributeEntry& entry : table.Entries()) {
      if (!entries.empty()) entries += ";";
      entries += ToUtf8(entry.name) + "=" + ToUtf8(entry.value);
    }
    return entries;
  }
};

// Where a failing load says it failed, as "line:position".
std::string FailedAt(Loaded& message, std::int32_t node) {
  // Loads once more to get the error, so the failure must be repeatable. A line or position that
  // the error does not carry shows as 0.
  try {
    message.Load(node);
  } catch (const Error& error) {
    const ErrorContext& at = error.context();
    return std::to_string(at.inputLine.value_or(0)) + ":" +
           std::to_string(at.inputPosition.value_or(0));
  }
  return "no failure";
}

TEST(GetAttributes, WorkedExample) {
  Loaded message({R"(<?xml version="1.0" encoding="UTF-8" ?>)",
                  R"(<JMF SenderID="A" Version="1.2">)", "  <!-- reply -->",
                  R"(  <Response ID="R1" Type="Status">)",
                  R"(    <DeviceInfo DeviceStatus="Idle" />)",
                  "    <Notification>text</Notification>", "  </Response>", "</JMF>"});
  // Nodes count from 1, so the first entry is only a filler. The comment is node 3 and has no
  // attributes, as has Notification, node 6.
  const std::string expected[] = {"", "version=1.0;encoding=UTF-8", "SenderID=A;Version=1.2",
                                  "", "ID=R1;Type=Status",          "DeviceStatus=Idle",
                                  ""};
  for (std::int32_t node = 1; node <= 6; ++node) {
    EXPECT_EQ(message.Load(node), expected[node]) << node;
  }
  // The last load was of a node without attributes, and it must clear the entries of the node
  // before it.
  EXPECT_EQ(message.table.Count(), 0);
  EXPECT_EQ(message.Load(4), message.Load(4));
}

TEST(GetAttributes, NoteExample) {
  Loaded message({R"(<Note Text="a &amp; b" Alt='x "y"' a=1 b="2" k="">)", "</Note>"});
  // The value of a starts at the next quote, wherever that is. So the unquoted 1 and the name b
  // are passed over, and a gets 2.
  EXPECT_EQ(message.Load(1), R"(Text=a & b;Alt=x "y";a=2;k=)");
}

TEST(GetAttributes, EdgeCases) {
  struct Case {
    const char* label;
    std::vector<std::string> lines;
    std::string entries;  // of node 1
  };
  const Case cases[] = {
      {"a node never closed reads nothing", {R"(<a x="1">)"}, ""},
      {"indented attributes on later lines",
       {"<a", R"(  x="1")", R"(  y="2">)", "</a>"},
       "x=1;y=2"},
      {"no space between attributes", {R"(<a c="1"d="2"/>)"}, "c=1"},
      {"spaces around '=' and inside a name", {R"(<a e f = "3"/>)"}, "ef=3"},
      {"an unquoted value is not read", {R"(<a a=1 b="2"/>)"}, "a=2"},
      {"a value without its closing quote hides the end tag", {R"(<a x="1></a>)"}, ""},
      {"a quote in a child closes the value", {R"(<a x="1><b y="2"/></a>)"}, "x=1><b y="},
      {"a name without '=' is not recorded", {"<a x></a>"}, ""},
      {"names without '=' run into the next", {R"(<a x y="1"/>)"}, "xy=1"},
      {"a name twice is recorded twice", {R"(<a x="1" x="2"/>)"}, "x=1;x=2"},
      {"an empty value", {R"(<a k=""/>)"}, "k="},
      {"a comment reads like a start tag", {R"(<!-- a x="1" -->)"}, "ax=1"},
      {"'>' and '/>' inside a value end nothing", {R"(<a x="1>2" y='/>'></a>)"}, "x=1>2;y=/>"},
      // White space.
      {"a tab ends the name", {"<a\tx=\"1\"></a>"}, "x=1"},
      {"CR and LF end the name", {"<a\rx=\"1\"\ny=\"2\"></a>"}, "x=1;y=2"},
      {"a line end ends the name", {"<a", R"(x="1"></a>)"}, "x=1"},
      {"a line end after a value", {R"(<a x="1")", R"(y="2"/>)"}, "x=1;y=2"},
      {"tabs and line ends around '='", {"<a x\t=", "\t'1'/>"}, "x=1"},
      {"a tab inside a name is dropped", {"<a e\tf=\"3\"/>"}, "ef=3"},
      {"tab, CR and LF in a value read as spaces", {"<a v=\"1\t2\r3\n4\"/>"}, "v=1 2 3 4"},
      {"CR LF in a value is one space", {"<a v=\"1\r\n2\r\r\n3\"/>"}, "v=1 2  3"},
      {"a line end in a value is one space",
       {R"(<a x='1>2 "q")", "", "3'></a>"},
       R"(x=1>2 "q"  3)"},
      {"a CR before a line end is one with it", {"<a v=\"1\r", "\n2\"/>"}, "v=1  2"},
      {"a line ending in CR CR", {"<a v=\"x\r\r", "y\"/>"}, "v=x  y"},
      // References.
      {"values are decoded once", {R"(<a v="&lt;&amp;lt;&amp;#65;"/>)"}, "v=<&lt;&#65;"},
      {"apostrophes and character references",
       {R"(<a v='&apos;&#65;&#x1F600;&#0;&#xD800;'/>)"},
       "v='A\xf0\x9f\x98\x80&#0;&#xD800;"},
      {"white space from references stays", {R"(<a v="&#9;&#10;&#13;&#x20;"/>)"}, "v=\t\n\r "},
      {"a reference over a line end is none", {"<a v=\"&#6", "5;\"/>"}, "v=&#6 5;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case parses its own lines anew, so no table or node carries over from the case before.
    Loaded message(c.lines);
    EXPECT_EQ(message.Load(1), c.entries);
  }
}

// A node loaded again is only taken from the table while the table still holds it, read from the
// same lines and node table.
TEST(GetAttributes, LoadedAgain) {
  {
    SCOPED_TRACE("the lines changed under the node table");
    Loaded message({R"(<a x="1"/>)"});
    EXPECT_EQ(message.Load(1), "x=1");
    // The new line has the same length, so the places in the node table still fit. Only a table
    // that notices the changed lines gives 9 and not the stored 1.
    message.lines.ClearInput();
    message.lines.AddInput(u"<a x=\"9\"/>");
    EXPECT_EQ(message.Load(1), "x=9");
  }
  {
    SCOPED_TRACE("parsed again");
    Loaded message({R"(<a x="1"/>)"});
    EXPECT_EQ(message.Load(1), "x=1");
    message.lines.ClearInput();
    message.lines.AddInput(u"<b y=\"2\"/>");
    // Node 1 is now another element, so the node number alone must not decide whether the table
    // still holds the answer.
    Parse(message.lines, message.nodes);
    EXPECT_EQ(message.Load(1), "y=2");
  }
  {
    SCOPED_TRACE("the table was reset or took another node");
    Loaded message({R"(<a x="1">)", R"(<b y="2"/>)", "</a>"});
    EXPECT_EQ(message.Load(1), "x=1");
    // After a reset the table is empty, and the same node has to be read from the lines again.
    message.table.Reset();
    EXPECT_EQ(message.Load(1), "x=1");
    EXPECT_EQ(message.Load(2), "y=2");
    EXPECT_EQ(message.Load(1), "x=1");
  }
  {
    SCOPED_TRACE("a load that failed half-way fails again");
    std::string tag = "<a";
    for (int n = 0; n < 32768; ++n) tag += " a=''";
    Loaded message({tag + "/>"});
    // The first round leaves a partly filled table for node 1. The second must not take it for a
    // finished load and succeed.
    for (int round = 0; round < 2; ++round) {
      EXPECT_TRUE(FailsWith(ErrorKind::Overflow, [&] { message.Load(1); }));
    }
  }
}

TEST(GetAttributes, Failures) {
  {
    SCOPED_TRACE("a node outside the table keeps the last entries");
    Loaded message({R"(<a x="1"/>)"});
    message.Load(1);
    // The node number is checked before the old entries are dropped.
    EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { message.Load(3); }));
    EXPECT_EQ(message.Entries(), "x=1");
  }
  {
    SCOPED_TRACE("lines changed since the parse");
    Loaded message({R"(<a x="1")", R"( y="2">)", "</a>"});
    message.lines.ClearInput();
    message.lines.AddInput(u"<a x=\"9\"");
    EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { message.Load(1); }));
    EXPECT_EQ(message.Entries(), "x=9");
    EXPECT_EQ(FailedAt(message, 1), "2:1");
  }
  {
    SCOPED_TRACE("a node beyond line 32767, over lines");
    std::vector<std::string> lines(70000);
    lines.front() = R"(<b y="2">)";
    lines[40000] = R"(<a x="1")";
    lines[40001] = R"( z='3'/>)";
    lines.back() = "</b>";
    Loaded message(lines);
    EXPECT_EQ(message.Load(1), "y=2");
    EXPECT_EQ(message.nodes.Slot(2).nBegLine, 40001);
    EXPECT_EQ(message.Load(2), "x=1;z=3");
  }
  {
    SCOPED_TRACE("the 32768th entry");
    std::string tag = "<a";
    // Each attribute takes five characters after the two of "<a", so the nth "=" stands at
    // position 5n, and 32768 * 5 is 163840. The table keeps the 32767 entries that fit.
    for (int n = 0; n < 32768; ++n) tag += " a=''";
    Loaded message({tag + "/>"});
    EXPECT_TRUE(FailsWith(ErrorKind::Overflow, [&] { message.Load(1); }));
    EXPECT_EQ(message.table.Count(), 32767);
    EXPECT_EQ(FailedAt(message, 1), "1:163840");  // the 32768th "="
  }
  {
    SCOPED_TRACE("a long value decodes");
    // The references stand in the middle and at the very end of the value, which decodes to 140002
    // characters.
    const std::string x(70000, 'x');
    Loaded message({"<a v=\"" + x + "&amp;" + x + "&#65;\"/>"});
    EXPECT_EQ(message.Load(1), "v=" + x + "&" + x + "A");
  }
}

// The first value of a name is what the table would give, with the same failure, however early
// the reading may stop.
TEST(FirstAttributeValue, AsTheLoadedTableGivesIt) {
  // x comes first, yet the table overflows on the later entries. Looking up x must then fail as
  // well, although its value was already found.
  std::string many = "<a x='1'";
  for (int n = 0; n < 32768; ++n) many += " a=''";
  const std::vector<std::vector<std::string>> messages = {
      {R"(<a ID="R1" Type="Status" ID="R2"/>)"},
      {R"(<a Type="x" id="&lt;R&#49;" ID='R3'/>)"},
      {"<a", R"(  x="1")", R"(  y="2">)", "</a>"},
      {R"(<a x='1>2' y="a)", R"(b"/>)"},
      {R"(<a x="1" y="2")"},
      {many + "/>"},
      {R"(<a x="1"/>)"},
  };
  for (std::size_t m = 0; m < messages.size(); ++m) {
    for (const char16_t* pattern : {u"ID", u"{id}", u"x", u"y", u"Type", u"z", u"a"}) {
      SCOPED_TRACE(std::to_string(m) + " " + ToUtf8(pattern));
      Loaded message(messages[m]);
      // Messages 4 and 6 are picked by their place in the list, so a new message belongs at the
      // end.
      if (m == 4) {
        // The lines after the tag's first are gone.
        message.lines.ClearInput();
        message.lines.AddInput(FromUtf8(messages[m][0]));
        message.lines.AddInput(u"");
      }
      if (m == 6) {
        // The tag's range now ends inside x's value, which does not close.
        message.lines.ClearInput();
        message.lines.AddInput(u"<a x=\"123456\"/>");
      }
      std::string expected;
      try {
        GetAttributes(1, message.nodes, message.lines, message.table);
        const AttributeEntry* entry = FirstMatch(message.table, pattern);
        // The "=" in front keeps an empty value, or a value that reads "none", apart from no
        // match.
        expected = entry != nullptr ? "=" + ToUtf8(entry->value) : "none";
      } catch (const Error& error) {
        // The whole error text is compared, so the direct reading must fail with the same words as
        // the table does.
        expected = error.what();
      }
      message.table.Reset();
      // A call that reports a match without writing the value would show up as "=stale".
      String value = u"stale";
      std::string got;
      try {
        got = FirstAttributeValue(1, message.nodes, message.lines, pattern, value)
                  ? "=" + ToUtf8(value)
                  : "none";
      } catch (const Error& error) {
        got = error.what();
      }
      EXPECT_EQ(got, expected);
      EXPECT_EQ(message.table.Count(), 0);
    }
  }
}

}  // namespace
}  // namespace pelm::detail
