/*
 * Parses small messages and compares the text read for one node with the text expected. Parsing
 * fills a node table from the input lines, and NodeText then takes both, so the lines must still
 * be the ones that were parsed. The table of cases covers what counts as text and where line ends
 * fall; the later tests cover failing calls and high line numbers.
 */
#include "parse/element_text.hpp"

#include <gtest/gtest.h>

#include "parse/parser.hpp"
#include "support/fails_with.hpp"

#include <string>
#include <vector>

namespace pelm::detail {
namespace {

using testing::FailsWith;

struct Parsed {
  InputLines lines;
  NodeTable nodes;

  explicit Parsed(const std::vector<std::string>& text) {
    for (const std::string& line : text) lines.AddInput(FromUtf8(line));
    Parse(lines, nodes);
  }
  std::string Text(std::int32_t node) { return ToUtf8(NodeText(node, nodes, lines, subtree)); }
  // Handed to each NodeText call on this object, so a later call gets the table as the earlier one
  // left it.
  NodeTable subtree;
};

TEST(NodeText, CharacterDataDirectlyInside) {
  // Nodes count from 1 in the order their markup begins, comments included. Each entry of the
  // lines is one input line, and an LF stands between two of them in the text: a reference begun
  // as &#6 on one line and ended as 5; on the next stays undecoded, with the LF inside.
  struct Case {
    const char* label;
    std::vector<std::string> lines;
    std::int32_t node;
    std::string text;
  };
  const Case cases[] = {
      {"plain text", {"<Comment>Paper jam</Comment>"}, 1, "Paper jam"},
      {"not inside children", {"<a>x<b>y</b>z</a>"}, 1, "xz"},
      {"a child's own text", {"<a>x<b>y</b>z</a>"}, 2, "y"},
      {"comments and instructions left out",
       {"<a>1<!-- c > d -->2<?pi x > y?>3<?p?>4</a>"},
       1,
       "1234"},
      {"CDATA as written", {"<a>x<![CDATA[<b>&amp;</b>]]>y</a>"}, 1, "x<b>&amp;</b>y"},
      {"CDATA holding ]]", {"<a><![CDATA[a]]b]>]]></a>"}, 1, "a]]b]>"},
      {"CDATA of a child left out", {"<a>1<b><![CDATA[2]]></b>3</a>"}, 1, "13"},
      {"references decoded once",
       {"<a>&lt;&amp;#65;&#65;&#x1F600;&apos;&bogus;</a>"},
       1,
       "<&#65;A\xf0\x9f\x98\x80'&bogus;"},
      {"a reference does not run over a tag", {"<a>&am<b/>p;</a>"}, 1, "&amp;"},
      {"white space as written", {"<a> 1\t2 </a>"}, 1, " 1\t2 "},
      {"each line end an LF", {"<a>1", "", "2", "</a>"}, 1, "1\n\n2\n"},
      {"CR LF and a lone CR are LF", {"<a>1\r\n2\r3\r", "4\n</a>"}, 1, "1\n2\n3\n4\n"},
      {"a reference over a line end is none", {"<a>&#6", "5;</a>"}, 1, "&#6\n5;"},
      {"a CDATA section over lines", {"<a><![CDATA[x", "y]]>z</a>"}, 1, "x\nyz"},
      {"an empty CDATA section", {"<a>x<![CDATA[]]>y</a>"}, 1, "xy"},
      {"a CR that ends a CDATA section ends no later LF",
       {"<a><![CDATA[x\r]]>\ny</a>"},
       1,
       "x\n\ny"},
      {"a CDATA section's ']]>' split by a line end is text",
       {"<a><![CDATA[x]]", ">y]]></a>"},
       1,
       "x]]\n>y"},
      {"a comment's '-->' split by a line end ends nothing", {"<a><!-- -", "-> --></a>"}, 1, ""},
      {"an instruction's '?>' split by a line end ends nothing",
       {"<a>1<?pi ?", ">?>2</a>"},
       1,
       "12"},
      {"a lone CR before CR LF is a line end of its own", {"<a>p\r\r\nq</a>"}, 1, "p\n\nq"},
      {"a line ending in CR CR", {"<a>p\r\r", "q</a>"}, 1, "p\n\nq"},
      {"a line ending in CR is one line end", {"<a>p\r", "q</a>"}, 1, "p\nq"},
      {"a '>' in a quoted value ends no tag", {R"(<a t="x>y">z</a>)"}, 1, "z"},
      {"attributes over lines", {"<a", "t='1'>z</a>"}, 1, "z"},
      {"a node that never closed reads to the end", {"<r><a>xy", "z<b/>w"}, 2, "xy\nzw"},
      {"an end tag closes the innermost node", {"<a><b>x</a>y</b>z"}, 1, "y"},
      {"the same, the inner one", {"<a><b>x</a>y</b>z"}, 2, "x"},
      {"a self-closed element", {"<r><a/>x</r>"}, 2, ""},
      {"a self-closed element before a sibling", {"<r><a x='1'/><b>x</b></r>"}, 2, ""},
      {"a comment node", {"<r><!-- x --></r>"}, 2, ""},
      {"text after the element is not its own", {"<r><a>1</a>2<a>3</a></r>"}, 2, "1"},
      {"text on the element's lines before it", {"x<a>1</a>"}, 1, "1"},
      {"slot 0", {"<a>1</a>"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Parsed message(c.lines);
    EXPECT_EQ(message.Text(c.node), c.text);
  }
}

TEST(NodeText, Failures) {
  Parsed message({"<a>1", "2</a>"});
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { message.Text(-1); }));
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { message.Text(3); }));
  message.lines.ClearInput();
  message.lines.AddInput(u"<a>9");
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { message.Text(1); }));
  // Reads the error's context, which must name the line that is gone, at its first position.
  try {
    message.Text(1);
  } catch (const Error& error) {
    EXPECT_EQ(error.context().inputLine, 2);
    EXPECT_EQ(error.context().inputPosition, 1);
  }
  // Slot 0 of a parsed table gives empty text, but a table that was never filled must fail even
  // for 0.
  const NodeTable none;
  EXPECT_TRUE(
      FailsWith(ErrorKind::Index, [&] { NodeText(0, none, message.lines, message.subtree); }));
}

TEST(NodeText, ElementsBeyondLine32767) {
  std::vector<std::string> lines(40000, "text");
  lines.front() = "<r>";
  lines[39000] = "<a>far</a>";
  lines.back() = "</r>";
  Parsed message(lines);
  EXPECT_EQ(message.Text(2), "far");
  // The first LF ends the line of the root's start tag. Every line between the tags adds its text
  // and an LF, except that the child's line adds only the LF, because its text is not the root's
  // own. The last line holds just the end tag and adds nothing.
  std::string root = "\n";
  for (std::size_t j = 1; j + 1 < lines.size(); ++j)
    root += (j == 39000 ? "" : "text") + std::string("\n");
  EXPECT_EQ(message.Text(1), root);
}

}  // namespace
}  // namespace pelm::detail
