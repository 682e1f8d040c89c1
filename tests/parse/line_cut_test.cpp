#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "parse/markup_generator.hpp"
#include "parse/message_generator.hpp"

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace pelm {
namespace {

// What a parse tells about each node, line positions aside.
std::vector<std::string> Summary(PELMXML& object) {
  std::vector<std::string> summary;
  for (std::int32_t i = 1; i <= object.NodeCount(); ++i) {
    const NodeEntry node = object.Node(i);
    std::string line = ToUtf8(node.cPath) + " " + std::to_string(node.nLevel) + " " +
                       std::to_string(node.nLastNode) + " ";
    const String names = object.AttributeNames(i, i, 1, u"*", u"");
    line += ToUtf8(names);
    for (std::size_t start = 0; !names.empty() && start <= names.size();) {
      const std::size_t bar = std::min(names.find(u'|', start), names.size());
      line += " " + ToUtf8(object.NodeValue(i, i, 1, u"*", names.substr(start, bar - start)));
      start = bar + 1;
    }
    summary.push_back(line);
  }
  return summary;
}

// Whether a line may end before text[i] without changing what the message says: between tags,
// or inside a tag right after a space that is not part of a value.
std::vector<bool> CutPlaces(const String& text) {
  std::vector<bool> places(text.size() + 1, false);
  bool inTag = false;
  char16_t quote = 0;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    const char16_t c = text[i - 1];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (!inTag) {
      inTag = c == u'<';
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      inTag = false;
    }
    places[i] = quote == 0 && (!inTag || c == u' ');
  }
  return places;
}

// A message cut into other lines where XML allows white space reads the same.
TEST(LineCuts, OtherCutsGiveTheSameNodes) {
  testing::MessageGenerator generator(7);
  std::mt19937 random(11);
  for (int message = 0; message < 200; ++message) {
    SCOPED_TRACE("message " + std::to_string(message));
    const std::vector<std::string> lines = generator.Message();
    PELMXML original;
    String text;
    for (const std::string& line : lines) {
      original.AddInput(FromUtf8(line));
      text += FromUtf8(line);
    }
    original.Parse();
    const std::vector<std::string> expected = Summary(original);

    PELMXML cut;
    const std::vector<bool> places = CutPlaces(text);
    std::size_t start = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (places[i] && random() % 3 == 0) {
        cut.AddInput(text.substr(start, i - start));
        start = i;
      }
    }
    cut.AddInput(text.substr(start));
    cut.Parse();
    EXPECT_EQ(Summary(cut), expected);
  }
}

// The nodes alone: path, depth and last node.
std::vector<std::string> Nodes(const PELMXML& object) {
  std::vector<std::string> nodes;
  for (std::int32_t i = 1; i <= object.NodeCount(); ++i) {
    const NodeEntry node = object.Node(i);
    nodes.push_back(ToUtf8(node.cPath) + " " + std::to_string(node.nLevel) + " " +
                    std::to_string(node.nLastNode));
  }
  return nodes;
}

// The places inside each "-->", "]]>" and "?>" of the line, wherever it stands.
std::vector<bool> TerminatorPlaces(const String& line) {
  std::vector<bool> places(line.size() + 1, false);
  for (const std::u16string_view terminator : {u"-->", u"]]>", u"?>"}) {
    for (std::size_t at = line.find(terminator); at != String::npos;
         at = line.find(terminator, at + 1)) {
      for (std::size_t k = 1; k < terminator.size(); ++k) places[at + k] = true;
    }
  }
  return places;
}

// Whether a line may end before line[i] without changing the nodes: anywhere but right after a
// "<" and inside the name that follows it, where the end of a line ends the name, and inside a
// "-->", "]]>" or "?>", which a line end splits. So markup, a quote and a value are cut anywhere
// else.
std::vector<bool> NodeCutPlaces(const String& line) {
  std::vector<bool> places(line.size() + 1, true);
  for (std::size_t lt = line.find(u'<'); lt != String::npos; lt = line.find(u'<', lt + 1)) {
    places[lt + 1] = false;  // the character after "<" tells the kind of tag
    for (std::size_t i = lt + 2; i < line.size(); ++i) {
      const char16_t c = line[i];
      if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'>' || c == u'/') break;
      places[i] = false;
    }
  }
  const std::vector<bool> inside = TerminatorPlaces(line);
  for (std::size_t i = 0; i < places.size(); ++i) places[i] = places[i] && !inside[i];
  return places;
}

TEST(LineCuts, CutsInsideMarkupAndValuesKeepTheNodes) {
  testing::MarkupGenerator markup(17);
  testing::MessageGenerator messages(19);
  std::mt19937 random(23);
  for (int message = 0; message < 300; ++message) {
    SCOPED_TRACE("message " + std::to_string(message));
    const std::vector<std::string> lines = message % 2 == 0 ? markup.Message() : messages.Message();
    PELMXML original;
    PELMXML cut;
    for (const std::string& utf8 : lines) {
      const String line = FromUtf8(utf8);
      original.AddInput(line);
      const std::vector<bool> places = NodeCutPlaces(line);
      std::size_t start = 0;
      for (std::size_t i = 1; i < line.size(); ++i) {
        if (places[i] && random() % 3 == 0) {
          cut.AddInput(line.substr(start, i - start));
          start = i;
        }
      }
      cut.AddInput(line.substr(start));
    }
    original.Parse();
    cut.Parse();
    EXPECT_EQ(Nodes(cut), Nodes(original));
  }
}

// A line end is a character of the message: a line cut inside a "-->", "]]>" or "?>" reads as
// the same line with an LF there, whose terminator ends nothing. Most such cuts change the nodes.
TEST(LineCuts, CutsInsideTerminatorsReadAsAnLf) {
  testing::MarkupGenerator markup(29);
  testing::MessageGenerator messages(31);
  std::mt19937 random(37);
  int changed = 0;
  constexpr int kMessages = 300;
  for (int message = 0; message < kMessages; ++message) {
    SCOPED_TRACE("message " + std::to_string(message));
    const std::vector<std::string> lines = message % 2 == 0 ? markup.Message() : messages.Message();
    std::vector<std::pair<std::size_t, std::size_t>> inside;  // line and place
    for (std::size_t j = 0; j < lines.size(); ++j) {
      const std::vector<bool> places = TerminatorPlaces(FromUtf8(lines[j]));
      for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i]) inside.emplace_back(j, i);
      }
    }
    ASSERT_FALSE(inside.empty());
    const auto [at, place] = inside[random() % inside.size()];
    PELMXML original;
    PELMXML cut;
    PELMXML withLf;
    for (std::size_t j = 0; j < lines.size(); ++j) {
      const String line = FromUtf8(lines[j]);
      original.AddInput(line);
      if (j == at) {
        cut.AddInput(line.substr(0, place));
        cut.AddInput(line.substr(place));
        withLf.AddInput(line.substr(0, place) + u"\n" + line.substr(place));
      } else {
        cut.AddInput(line);
        withLf.AddInput(line);
      }
    }
    original.Parse();
    cut.Parse();
    withLf.Parse();
    EXPECT_EQ(Nodes(cut), Nodes(withLf));
    changed += Nodes(cut) != Nodes(original);
  }
  EXPECT_GT(changed, kMessages / 2);
}

// What a parse tells about each node, positions aside, with its element text.
std::vector<std::string> Reading(PELMXML& object) {
  std::vector<std::string> reading = Summary(object);
  for (std::int32_t i = 1; i <= object.NodeCount(); ++i)
    reading[static_cast<std::size_t>(i) - 1] += " text " + ToUtf8(object.NodeText(i));
  return reading;
}

// Gives the object the text as lines that end at the given places, each place before the
// character it names, and parses them; with `lf` the text is one line with an LF at each place
// instead.
void CutAt(PELMXML& object, const String& text, const std::vector<std::size_t>& cuts, bool lf) {
  String line;
  std::size_t start = 0;
  for (const std::size_t cut : cuts) {
    line += text.substr(start, cut - start);
    if (lf) {
      line += u'\n';
    } else {
      object.AddInput(line);
      line.clear();
    }
    start = cut;
  }
  line += text.substr(start);
  object.AddInput(line);
  object.Parse();
}

// A small corpus of markup cut at every place, into two lines and into lines of every fixed
// length, as libexpat re-reads its tests at every chunk size. The cut message keeps the nodes of
// the uncut one unless a cut falls right after a "<" or in the name after it, where a line end
// ends the name, or inside a "-->", "]]>" or "?>", where it reads as an LF there would.
TEST(LineCuts, EveryPlaceAndEveryChunkSize) {
  std::vector<std::vector<std::string>> corpus = {
      {R"(<?xml version="1.0"?><!-- a -- > b --><r a="1 > 0" b='-->'>t &amp; u)",
       "<![CDATA[ ]] ]> ]]><?pi ? > ?><e/></r>"},
      {"<r>\r", "<a\tb=\"x\"\r", "c='y'/>text\r", "</r>"},
      {R"(<!DOCTYPE r [ <!ENTITY e "]>"> <?pi ]> ?> <!-- ]> --> ]>)", "<r><x.y z=\"\"/></r>"}};
  testing::MarkupGenerator markup(41);
  testing::MessageGenerator messages(43);
  for (int n = 0; n < 10; ++n) {
    corpus.push_back(markup.Message());
    corpus.push_back(messages.Message());
  }
  for (std::size_t m = 0; m < corpus.size(); ++m) {
    SCOPED_TRACE("message " + std::to_string(m));
    PELMXML uncut;
    String text;
    for (const std::string& utf8 : corpus[m]) {
      uncut.AddInput(FromUtf8(utf8));
      text += (text.empty() ? u"" : u"\n") + FromUtf8(utf8);
    }
    uncut.Parse();
    const std::vector<std::string> nodes = Nodes(uncut);
    const std::vector<bool> keeps = NodeCutPlaces(text);
    const std::vector<bool> splits = TerminatorPlaces(text);
    const auto expect = [&](const std::vector<std::size_t>& cuts) {
      PELMXML cut;
      CutAt(cut, text, cuts, false);
      if (std::all_of(cuts.begin(), cuts.end(), [&](std::size_t at) { return keeps[at]; })) {
        EXPECT_EQ(Nodes(cut), nodes);
      }
      if (std::all_of(cuts.begin(), cuts.end(), [&](std::size_t at) { return splits[at]; })) {
        PELMXML withLf;
        CutAt(withLf, text, cuts, true);
        EXPECT_EQ(Reading(cut), Reading(withLf));
      }
    };
    for (std::size_t at = 1; at < text.size(); ++at) {
      SCOPED_TRACE("cut at " + std::to_string(at));
      expect({at});
    }
    for (std::size_t length = 1; length < text.size(); ++length) {
      SCOPED_TRACE("lines of " + std::to_string(length));
      std::vector<std::size_t> cuts;
      for (std::size_t at = length; at < text.size(); at += length) cuts.push_back(at);
      expect(cuts);
    }
  }
}

}  // namespace
}  // namespace pelm
