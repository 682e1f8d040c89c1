#include "cases.hpp"

#include <pugixml.hpp>

#include <cstring>
#include <vector>

namespace pelm::bench {
namespace {

constexpr int kLookups = 10000;
// The peer's loop takes milliseconds per lookup on the large message, so it runs the first
// tenth of the same lookups; the time per lookup is what is compared.
constexpr int kPeerLookups = 1000;

// The wanted Response IDs, uniform over the message's Responses.
std::vector<std::string> WantedIds(const Corpus& corpus) {
  Random random(kSeed + 1);
  std::vector<std::string> ids;
  for (int q = 0; q < kLookups; ++q) {
    ids.push_back("R" +
                  std::to_string(random.Below(static_cast<std::uint32_t>(corpus.responses)) + 1));
  }
  return ids;
}

const char* PugiType(const pugi::xml_node& root, const char* id) {
  for (pugi::xml_node n = root.child("Response"); n; n = n.next_sibling("Response")) {
    if (std::strcmp(n.attribute("ID").value(), id) == 0) return n.attribute("Type").value();
  }
  return "";
}

void CountQueries(benchmark::State& state, const Corpus& corpus, int lookups) {
  state.counters["responses"] = corpus.responses;
  state.counters["us_per_query"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * lookups / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Cold: every round parses afresh, so that whatever the first lookup prepares is paid for.
// Warm: the table stays, which shows how a lookup alone grows with the message.
void PelmQueries(benchmark::State& state, Corpus& corpus, bool cold) {
  const String path = u"JMF.Response";
  const String id = u"ID";
  const String type = u"Type";
  std::vector<Variant> wanted;
  for (const auto& text : WantedIds(corpus)) wanted.emplace_back(FromUtf8(text));
  PELMXML& xml = corpus.Loaded();

  // The answers must be those of the peer, for a sample of the lookups.
  xml.Parse();
  pugi::xml_document doc;
  doc.load_buffer(corpus.utf8.data(), corpus.utf8.size());
  const pugi::xml_node root = doc.child("JMF");
  const std::vector<std::string> ids = WantedIds(corpus);
  for (int q = 0; q < 100; ++q) {
    const std::int32_t node = xml.GetNodePointer(0, 0, 1, path, id, wanted[q]);
    if (ToUtf8(xml.NodeValue(node, node, 1, path, type)) != PugiType(root, ids[q].c_str())) {
      state.SkipWithError("answer differs from the peer's");
      return;
    }
  }

  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      xml.Parse();
      state.ResumeTiming();
    }
    for (const Variant& value : wanted) {
      const std::int32_t node = xml.GetNodePointer(0, 0, 1, path, id, value);
      String answer = xml.NodeValue(node, node, 1, path, type);
      benchmark::DoNotOptimize(answer);
    }
  }
  CountQueries(state, corpus, kLookups);
}

void PugiQueries(benchmark::State& state, const Corpus& corpus) {
  std::vector<std::string> ids = WantedIds(corpus);
  ids.resize(kPeerLookups);
  pugi::xml_document doc;
  doc.load_buffer(corpus.utf8.data(), corpus.utf8.size());
  const pugi::xml_node root = doc.child("JMF");
  for (auto _ : state) {
    for (const std::string& wanted : ids) {
      const char* answer = PugiType(root, wanted.c_str());
      benchmark::DoNotOptimize(answer);
    }
  }
  CountQueries(state, corpus, kPeerLookups);
}

}  // namespace

void RegisterQueryCases(std::size_t megabytes) {
  const Layout layout = Layout::Joined;
  AddCase(CaseName("Query", layout, megabytes, "pelmxml"), [=](benchmark::State& state) {
    PelmQueries(state, GetCorpus(megabytes, layout), true);
  })->Unit(benchmark::kMillisecond);
  AddCase(CaseName("Query", layout, megabytes, "pelmxml_warm"), [=](benchmark::State& state) {
    PelmQueries(state, GetCorpus(megabytes, layout), false);
  })->Unit(benchmark::kMillisecond);
  AddCase(CaseName("Query", layout, megabytes, "pugixml_loop"), [=](benchmark::State& state) {
    PugiQueries(state, GetCorpus(megabytes, layout));
  })->Unit(benchmark::kMillisecond);
}

}  // namespace pelm::bench
