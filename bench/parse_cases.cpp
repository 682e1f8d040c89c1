/*
 * Times the parsing of one generated message by PELMXML, pugixml, libxml2 and expat, beside a bare
 * count of "<" over the same text. The Parse cases start from input that is already loaded or in
 * memory, while the EndToEnd cases of PELMXML also time handing the input over. Results are
 * checked against the corpus or the parser's status, and a mismatch marks the case as failed.
 */
#include "cases.hpp"
#include "lt_count.hpp"

#include <expat.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pelm::bench {
namespace {

void CountBytes(benchmark::State& state, const Corpus& corpus) {
  // The UTF-8 size counts even for cases that read UTF-16, so that all rates share one base.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(corpus.utf8.size()));
}

// Elements and comments, the declaration included: every "<" that does not begin an end tag.
// Every element of the generated messages has a space or ">" after its name, so each is a node.
std::int32_t ExpectedNodes(const Corpus& corpus) {
  const std::u16string_view text = corpus.utf16;
  std::int32_t nodes = 0;
  for (std::size_t at = text.find(u'<'); at != text.npos; at = text.find(u'<', at + 1)) {
    // For "<?xml?><a><b/></a>" this counts the declaration, a and b, but not the end tag, which
    // gives 3. The size test keeps a "<" at the very end from reading past the text.
    if (at + 1 == text.size() || text[at + 1] != u'/') ++nodes;
  }
  return nodes;
}

void PelmParse(benchmark::State& state, Corpus& corpus) {
  PELMXML& xml = corpus.Loaded();
  for (auto _ : state) xml.Parse();
  // Checked once, after the loop, so that counting the expected nodes is not timed.
  if (xml.NodeCount() != ExpectedNodes(corpus)) state.SkipWithError("wrong node count");
  CountBytes(state, corpus);
}

void PugiParse(benchmark::State& state, const Corpus& corpus, const void* data, std::size_t size,
               pugi::xml_encoding encoding) {
  // The document outlives the rounds: each load first discards the tree of the round before, so
  // that release is timed as well.
  pugi::xml_document doc;
  for (auto _ : state) {
    if (!doc.load_buffer(data, size, pugi::parse_default, encoding)) {
      state.SkipWithError("pugixml failed");
      break;
    }
  }
  CountBytes(state, corpus);
}

void NoStart(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
             const xmlChar**) {}
void NoEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void NoText(void*, const xmlChar*, int) {}
void NoComment(void*, const xmlChar*) {}

void Libxml2Parse(benchmark::State& state, const Corpus& corpus) {
  xmlSAXHandler handler{};
  // Without this mark libxml2 would ignore the two namespace-aware element callbacks. Callbacks
  // left null are skipped, and as the set ones do nothing, no tree is built.
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = NoStart;
  handler.endElementNs = NoEnd;
  handler.characters = NoText;
  handler.comment = NoComment;
  for (auto _ : state) {
    if (xmlSAXUserParseMemory(&handler, nullptr, corpus.utf8.data(),
                              static_cast<int>(corpus.utf8.size())) != 0) {
      state.SkipWithError("libxml2 failed");
      break;
    }
  }
  CountBytes(state, corpus);
}

void XMLCALL ExpatStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL ExpatEnd(void*, const XML_Char*) {}
void XMLCALL ExpatText(void*, const XML_Char*, int) {}
void XMLCALL ExpatComment(void*, const XML_Char*) {}

void ExpatParse(benchmark::State& state, const Corpus& corpus) {
  for (auto _ : state) {
    // A parser takes one document only, so each round creates and frees its own, and both are part
    // of the time.
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, ExpatStart, ExpatEnd);
    XML_SetCharacterDataHandler(parser, ExpatText);
    XML_SetCommentHandler(parser, ExpatComment);
    // The last argument, 1, says that this buffer is the whole document, so an unclosed element is
    // reported as an error.
    const bool parsed = XML_Parse(parser, corpus.utf8.data(), static_cast<int>(corpus.utf8.size()),
                                  1) == XML_STATUS_OK;
    // Freed before the result is looked at, so the failure path releases it too.
    XML_ParserFree(parser);
    if (!parsed) {
      state.SkipWithError("expat failed");
      break;
    }
  }
  CountBytes(state, corpus);
}

void LessThanCount(benchmark::State& state, const Corpus& corpus) {
  const std::size_t expected =
      static_cast<std::size_t>(std::count(corpus.utf16.begin(), corpus.utf16.end(), u'<'));
  for (auto _ : state) {
    std::size_t count = CountLessThan(corpus.utf16);
    // Keeps the compiler from dropping the count as unused.
    benchmark::DoNotOptimize(count);
    if (count != expected) {
      state.SkipWithError("wrong count");
      break;
    }
  }
  CountBytes(state, corpus);
}

// A message received as UTF-8 bytes, handed over whole.
void PelmEndToEnd(benchmark::State& state, const Corpus& corpus) {
  PELMXML xml;
  for (auto _ : state) {
    // The object is reused, so the input of the round before must go first, or the message would
    // pile up.
    xml.ClearInput();
    xml.AddInputBytes(corpus.utf8);
    xml.Parse();
  }
  if (xml.NodeCount() != ExpectedNodes(corpus)) state.SkipWithError("wrong node count");
  CountBytes(state, corpus);
}

// The same message split and decoded by the client, a String a line.
void PelmEndToEndLines(benchmark::State& state, const Corpus& corpus) {
  PELMXML xml;
  const std::string_view text = corpus.utf8;
  for (auto _ : state) {
    xml.ClearInput();
    std::size_t begin = 0;
    for (;;) {
      const std::size_t end = text.find('\n', begin);
      // On the last line end is npos; the huge length is cut to what is left, and the line is
      // added before the loop stops. "a\nb" gives "a", then "b".
      xml.AddInput(FromUtf8(text.substr(begin, end - begin)));
      if (end == text.npos) break;
      begin = end + 1;
    }
    xml.Parse();
  }
  if (xml.NodeCount() != ExpectedNodes(corpus)) state.SkipWithError("wrong node count");
  CountBytes(state, corpus);
}

}  // namespace

void RegisterParseCases(std::size_t megabytes, Layout layout) {
  const auto add = [&](const char* what, const char* who, auto run) {
    // The case runs after this function has returned, so the inner lambda copies the size, the
    // layout and the body instead of referring to them. The corpus is fetched before the body's
    // timed loop starts.
    AddCase(CaseName(what, layout, megabytes, who), [=](benchmark::State& state) {
      run(state, GetCorpus(megabytes, layout));
    })->Unit(benchmark::kMillisecond);
  };
  add("Parse", "pelmxml", [](benchmark::State& s, Corpus& c) { PelmParse(s, c); });
  add("Parse", "pugixml_utf8", [](benchmark::State& s, Corpus& c) {
    PugiParse(s, c, c.utf8.data(), c.utf8.size(), pugi::encoding_auto);
  });
  add("Parse", "pugixml_utf16", [](benchmark::State& s, Corpus& c) {
    // pugixml takes the length in bytes, hence the factor for the code units.
    PugiParse(s, c, c.utf16.data(), c.utf16.size() * sizeof(char16_t), pugi::encoding_utf16);
  });
  add("Parse", "libxml2_sax2", [](benchmark::State& s, Corpus& c) { Libxml2Parse(s, c); });
  add("Parse", "expat", [](benchmark::State& s, Corpus& c) { ExpatParse(s, c); });
  add("Parse", "lt_count", [](benchmark::State& s, Corpus& c) { LessThanCount(s, c); });
  add("EndToEnd", "pelmxml", [](benchmark::State& s, Corpus& c) { PelmEndToEnd(s, c); });
  add("EndToEnd", "pelmxml_lines", [](benchmark::State& s, Corpus& c) { PelmEndToEndLines(s, c); });
  add("EndToEnd", "pugixml_utf8", [](benchmark::State& s, Corpus& c) {
    PugiParse(s, c, c.utf8.data(), c.utf8.size(), pugi::encoding_auto);
  });
}

}  // namespace pelm::bench
