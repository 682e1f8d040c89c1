/*
 * Times whole message cycles, a receive at 1, 4 and 64 KB and a send of about 1 KB, with pugixml
 * as the reference. The receive functions parse a message, look up its chosen Responses and hand
 * each result to a callback, so the same function serves the answer check and the timed loop.
 * Expected holds pugixml's answers, which the other receive cases must match before they are
 * timed. The send builds the same bytes from a template and from a pugixml tree.
 */
#include "small_cases.hpp"

#include "corpus.hpp"
#include "receive_cycle.hpp"

#include <pelmxml/pelmxml.hpp>
#include <pugixml.hpp>
#include <rapidxml.hpp>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pelm::bench {
namespace {

// What one lookup answers: the DeviceStatus of the Response's DeviceInfo and the number of
// elements inside the Response.
struct Answer {
  // A copy, since the text the parsers return is lost with the next message's parse.
  std::string status;
  std::int32_t inside = 0;
  bool operator==(const Answer&) const = default;
};
using Answers = std::array<Answer, kLookups>;

template <class Take>
void PugiReceive(pugi::xml_document& doc, const SmallMessage& message, Take&& take) {
  doc.load_buffer(message.utf8.data(), message.utf8.size());
  const pugi::xml_node root = doc.child("JMF");
  for (int k = 0; k < kLookups; ++k) {
    const pugi::xml_node response =
        root.find_child_by_attribute("Response", "ID", message.ids[k].c_str());
    // A lookup without a match gives a null handle, whose child and attribute are null too and
    // whose value is empty, so no check is needed.
    take(k, response, response.child("DeviceInfo").attribute("DeviceStatus").value());
  }
}

// rapidxml parses in place, so each message is copied into a buffer it may change.
template <class Take>
void RapidReceive(rapidxml::xml_document<>& doc, std::vector<char>& buffer,
                  const SmallMessage& message, Take&& take) {
  // The vector keeps its capacity, so a message no longer than an earlier one needs no allocation
  // here. The nodes made below point into this buffer, which must stay untouched while they are in
  // use.
  buffer.assign(message.utf8.begin(), message.utf8.end());
  buffer.push_back('\0');
  // Gives back the memory pool as well; parse alone would drop the old nodes but let the pool grow
  // with each message.
  doc.clear();
  doc.parse<0>(buffer.data());
  const rapidxml::xml_node<>* root = doc.first_node("JMF");
  for (int k = 0; k < kLookups; ++k) {
    // Each lookup scans from the first Response again, so a later ID costs more comparisons. The
    // pointer ends as null when none matches.
    const rapidxml::xml_node<>* response = root->first_node("Response");
    for (; response != nullptr; response = response->next_sibling("Response")) {
      const rapidxml::xml_attribute<>* id = response->first_attribute("ID");
      if (id != nullptr && std::strcmp(id->value(), message.ids[k].c_str()) == 0) break;
    }
    const rapidxml::xml_node<>* info = response ? response->first_node("DeviceInfo") : nullptr;
    const rapidxml::xml_attribute<>* status =
        info ? info->first_attribute("DeviceStatus") : nullptr;
    take(k, response, status ? status->value() : "");
  }
}

// Counts the elements below the node at all depths, without the node itself; text is skipped. Two
// child elements, one of which holds a third, give (1 + 1) + (1 + 0) = 3.
std::int32_t PugiInside(const pugi::xml_node& node) {
  std::int32_t count = 0;
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_element) count += 1 + PugiInside(child);
  }
  return count;
}

// Counts as PugiInside does; a null node, from a lookup without a match, gives 0.
std::int32_t RapidInside(const rapidxml::xml_node<>* node) {
  std::int32_t count = 0;
  for (auto* child = node ? node->first_node() : nullptr; child; child = child->next_sibling()) {
    if (child->type() == rapidxml::node_element) count += 1 + RapidInside(child);
  }
  return count;
}

// The answers every implementation must give: pugixml's.
const std::vector<Answers>& Expected(std::size_t kilobytes) {
  // A new size can move the entries, so a returned reference holds only until a call with another
  // size.
  static std::vector<std::pair<std::size_t, std::vector<Answers>>> kept;
  for (const auto& [size, answers] : kept) {
    if (size == kilobytes) return answers;
  }
  std::vector<Answers> all;
  pugi::xml_document doc;
  for (const SmallMessage& message : Messages(kilobytes)) {
    Answers& answers = all.emplace_back();
    PugiReceive(doc, message, [&](int k, const pugi::xml_node& response, const char* status) {
      answers[k] = {status, PugiInside(response)};
    });
  }
  return kept.emplace_back(kilobytes, std::move(all)).second;
}

// Object keeps one parser for all rounds; NewPerMessage puts construction and destruction into the
// timed work.
enum class Reuse { Object, NewPerMessage };

// Call it after the timed loop, when the iterations are final. The value is in millions of
// messages; rate and inversion turn it into seconds per million, which is microseconds per
// message: 1000 rounds in 0.032 s are 0.016 million messages, so 0.032 / 0.016 = 2.
void CountMessages(benchmark::State& state) {
  state.counters["us_per_message"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kMessages / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Checks the answers for all the messages outside the timed loop, then times the cycle. A wrong
// answer skips the case with an error instead of giving a time.
void PelmReceiveCase(benchmark::State& state, std::size_t kilobytes, Reuse reuse) {
  const std::vector<SmallMessage>& messages = Messages(kilobytes);
  const std::vector<Answers>& expected = Expected(kilobytes);
  {
    // An object of its own, gone before the timing, so that the timed one does not start with
    // storage grown here.
    PELMXML xml;
    for (int m = 0; m < kMessages; ++m) {
      Answers answers;
      PelmReceive(xml, messages[m],
                  [&](int k, const String& status, std::int32_t begin, std::int32_t end) {
                    // The Response itself is not counted: begin 2 and end 5 give 3, which must
                    // equal PugiInside for that Response.
                    answers[k] = {ToUtf8(status), end - begin};
                  });
      if (answers != expected[m]) {
        state.SkipWithError("answers differ from pugixml's");
        return;
      }
    }
  }
  const auto take = [](int, const String& status, std::int32_t begin, std::int32_t end) {
    benchmark::DoNotOptimize(status.data());
    benchmark::DoNotOptimize(begin);
    benchmark::DoNotOptimize(end);
  };
  if (reuse == Reuse::Object) {
    PELMXML xml;
    for (auto _ : state) {
      for (const SmallMessage& message : messages) PelmReceive(xml, message, take);
    }
  } else {
    for (auto _ : state) {
      for (const SmallMessage& message : messages) {
        PELMXML xml;
        PelmReceive(xml, message, take);
      }
    }
  }
  CountMessages(state);
}

// Makes no check against Expected, as those answers come from PugiReceive itself.
void PugiReceiveCase(benchmark::State& state, std::size_t kilobytes, Reuse reuse) {
  const std::vector<SmallMessage>& messages = Messages(kilobytes);
  const auto take = [](int, const pugi::xml_node& response, const char* status) {
    benchmark::DoNotOptimize(response);
    benchmark::DoNotOptimize(status);
  };
  if (reuse == Reuse::Object) {
    pugi::xml_document doc;
    for (auto _ : state) {
      for (const SmallMessage& message : messages) PugiReceive(doc, message, take);
    }
  } else {
    for (auto _ : state) {
      for (const SmallMessage& message : messages) {
        pugi::xml_document doc;
        PugiReceive(doc, message, take);
      }
    }
  }
  CountMessages(state);
}

void RapidReceiveCase(benchmark::State& state, std::size_t kilobytes, Reuse reuse) {
  const std::vector<SmallMessage>& messages = Messages(kilobytes);
  const std::vector<Answers>& expected = Expected(kilobytes);
  // After the check its capacity fits the largest message, so even NewPerMessage times a new
  // document but no new buffer. Declared before the documents, it outlives the nodes that point
  // into it.
  std::vector<char> buffer;
  {
    rapidxml::xml_document<> doc;
    for (int m = 0; m < kMessages; ++m) {
      Answers answers;
      RapidReceive(doc, buffer, messages[m],
                   [&](int k, const rapidxml::xml_node<>* response, const char* status) {
                     answers[k] = {status, RapidInside(response)};
                   });
      if (answers != expected[m]) {
        state.SkipWithError("answers differ from pugixml's");
        return;
      }
    }
  }
  const auto take = [](int, const rapidxml::xml_node<>* response, const char* status) {
    benchmark::DoNotOptimize(response);
    benchmark::DoNotOptimize(status);
  };
  if (reuse == Reuse::Object) {
    rapidxml::xml_document<> doc;
    for (auto _ : state) {
      for (const SmallMessage& message : messages) RapidReceive(doc, buffer, message, take);
    }
  } else {
    for (auto _ : state) {
      for (const SmallMessage& message : messages) {
        rapidxml::xml_document<> doc;
        RapidReceive(doc, buffer, message, take);
      }
    }
  }
  CountMessages(state);
}

// The send: a queue entry submission of 20 template lines, 10 of its values from the keyword
// table, about 1 KB.
constexpr std::array<std::u16string_view, 20> kSendTemplate = {
    u"<JMF [SenderID=] Version=\"1.3\">",
    u"<Command [ID=] Type=\"SubmitQueueEntry\" TimeStamp=\"2027-01-04T10:00:00+01:00\">",
    u"<QueueSubmissionParams [URL=] [Priority=] ReturnURL=\"http://gateway:8080/jmf\"/>",
    u"<JobInfo [JobID=] [JobPartID=] Category=\"Printing\">",
    u"<Customer CustomerID=\"[CustomerID]\" Name=\"[CustomerName]\"/>",
    u"<Media Dimension=\"841.89 595.28\" Grade=\"1\" MediaType=\"Paper\" Weight=\"135\"/>",
    u"<Amount Good=\"[Amount]\" Waste=\"250\" Unit=\"Sheet\"/>",
    u"<Schedule Start=\"2027-01-04T11:00:00+01:00\" End=\"2027-01-04T14:30:00+01:00\"/>",
    u"<Note Author=\"Planning\" Text=\"[Note]\"/>",
    u"<Device DeviceID=\"Press-7\" Class=\"ConventionalPrinting\" Location=\"Hall 2\"/>",
    u"<Ink Front=\"4\" Back=\"4\" Coating=\"Dispersion\" Varnish=\"None\"/>",
    u"<Finishing Folding=\"F16-7\" Cutting=\"true\" Binding=\"Perfect\"/>",
    u"<Delivery Address=\"Dock 3\" Carrier=\"Own\" Pallets=\"2\"/>",
    u"<Contact Person=\"Ann Lee\" Phone=\"+49 30 1234567\" Role=\"Planner\"/>",
    u"<Approval Status=\"Approved\" By=\"QA\" Date=\"2027-01-03\"/>",
    u"<Proof Type=\"Soft\" Received=\"true\" Colour=\"ISO Coated v2\"/>",
    u"<Priority Level=\"Normal\" Rush=\"false\" Reason=\"Regular order\"/>",
    u"</JobInfo>",
    u"</Command>",
    u"</JMF>"};

// The values of one message; each is a key of the line's element.
struct SendValues {
  // ForPugi drops the keys and PugiSend reads the values by position, so reordering or inserting
  // an entry means changing the indexes there.
  std::array<std::pair<String, String>, 10> keywords;
};

// The seed lies past those of Messages, kSmallSeed to kSmallSeed + 15. The numbers are drawn in
// the order of the braced list, which C++ evaluates left to right, so each run sends the same
// values.
std::vector<SendValues> MakeSendValues() {
  std::vector<SendValues> all;
  Random random(kSmallSeed + 100);
  for (int m = 0; m < kMessages; ++m) {
    const auto number = [&](std::uint32_t bound) {
      const std::string digits = std::to_string(random.Below(bound));
      return String(digits.begin(), digits.end());
    };
    // A key names the element and the placeholder: Amount.Amount fills [Amount] on the Amount
    // line. The fixed texts hold an umlaut, an ampersand and quotes, so the byte comparison also
    // covers UTF-8 and escaping.
    all.push_back({{{{u"JMF.SenderID", u"Shop Gateway"},
                     {u"Command.ID", u"C" + number(100000)},
                     {u"QueueSubmissionParams.URL", u"http://press-7:8080/jmf/" + number(1000)},
                     {u"QueueSubmissionParams.Priority", number(100)},
                     {u"JobInfo.JobID", u"J" + number(5000)},
                     {u"JobInfo.JobPartID", u"P" + number(8)},
                     {u"Customer.CustomerID", u"K-" + number(90000)},
                     {u"Customer.CustomerName", u"M\u00fcller & S\u00f6hne"},
                     {u"Amount.Amount", number(20000)},
                     {u"Note.Note", u"Proof \"B\" approved, run " + number(9)}}}});
  }
  return all;
}

const std::vector<SendValues>& SendMessages() {
  static const std::vector<SendValues> values = MakeSendValues();
  return values;
}

const StringArray& SendTemplate() {
  // Converted once; the check in PelmSendCase makes the first call, which keeps this out of the
  // timed loop.
  static const StringArray lines =
      StringArray::Lines(std::vector<String>(kSendTemplate.begin(), kSendTemplate.end()));
  return lines;
}

// The values go in first because Build fills the placeholders from them. Each message sets the
// same 10 keys, so on a reused object they replace the previous values.
std::string PelmSend(PELMXML& xml, const SendValues& values) {
  for (const auto& [key, value] : values.keywords) xml.SetKeywordValue(key, value);
  xml.Build(u"", SendTemplate());
  return xml.MessageBytes();
}

// The same message from pugixml: the tree of the template built and saved raw, the line ends
// as text between the elements.
class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, std::size_t size) override {
    // The output may arrive in several pieces, so each call appends.
    out_.append(static_cast<const char*>(data), size);
  }

 private:
  std::string& out_;
};

struct PugiSendValues {
  std::array<std::string, 10> values;  // in the order of SendValues' keywords
};

// A step of its own so that PugiSendCase can convert to UTF-8 before the timing.
PugiSendValues ForPugi(const SendValues& values) {
  PugiSendValues out;
  for (std::size_t k = 0; k < values.keywords.size(); ++k) {
    out.values[k] = ToUtf8(values.keywords[k].second);
  }
  return out;
}

// Adds the line end behind the element as its sibling, for an element that takes one line.
pugi::xml_node Line(pugi::xml_node parent, const char* name) {
  pugi::xml_node node = parent.append_child(name);
  parent.append_child(pugi::node_pcdata).set_value("\r\n");
  return node;
}

// Puts the line end inside the element, right after its start tag. The one after the end tag is
// left to the caller, who appends it to the parent.
pugi::xml_node Open(pugi::xml_node parent, const char* name) {
  pugi::xml_node node = parent.append_child(name);
  node.append_child(pugi::node_pcdata).set_value("\r\n");
  return node;
}

// The list order is the order in the saved text, so it must follow the template line for the bytes
// to agree. Special characters are escaped on saving.
void Attributes(pugi::xml_node node,
                std::initializer_list<std::pair<const char*, const char*>> list) {
  for (const auto& [name, value] : list) node.append_attribute(name).set_value(value);
}

// Rebuilds the lines of kSendTemplate as a tree. The fixed names and values are repeated here, so
// a change to the template needs the same change below, or PelmSendCase reports a difference.
std::string PugiSend(pugi::xml_document& doc, const PugiSendValues& p) {
  const auto& v = p.values;
  // Without the reset the new elements would be appended behind the previous message.
  doc.reset();
  // A processing instruction takes its content as raw text, which keeps the space before the
  // closing mark; a declaration node would be written from attributes, without it.
  pugi::xml_node declaration = doc.append_child(pugi::node_pi);
  declaration.set_name("xml");
  declaration.set_value("version=\"1.0\" encoding=\"UTF-8\" ");
  doc.append_child(pugi::node_pcdata).set_value("\r\n");
  pugi::xml_node jmf = Open(doc, "JMF");
  // Lands after the JMF end tag, since children keep the order of appending, while what is added
  // to jmf later still goes inside it.
  doc.append_child(pugi::node_pcdata).set_value("\r\n");
  Attributes(jmf, {{"SenderID", v[0].c_str()}, {"Version", "1.3"}});
  pugi::xml_node command = Open(jmf, "Command");
  jmf.append_child(pugi::node_pcdata).set_value("\r\n");
  Attributes(command, {{"ID", v[1].c_str()},
                       {"Type", "SubmitQueueEntry"},
                       {"TimeStamp", "2027-01-04T10:00:00+01:00"}});
  Attributes(Line(command, "QueueSubmissionParams"), {{"URL", v[2].c_str()},
                                                      {"Priority", v[3].c_str()},
                                                      {"ReturnURL", "http://gateway:8080/jmf"}});
  pugi::xml_node job = Open(command, "JobInfo");
  command.append_child(pugi::node_pcdata).set_value("\r\n");
  Attributes(job, {{"JobID", v[4].c_str()}, {"JobPartID", v[5].c_str()}, {"Category", "Printing"}});
  Attributes(Line(job, "Customer"), {{"CustomerID", v[6].c_str()}, {"Name", v[7].c_str()}});
  Attributes(
      Line(job, "Media"),
      {{"Dimension", "841.89 595.28"}, {"Grade", "1"}, {"MediaType", "Paper"}, {"Weight", "135"}});
  Attributes(Line(job, "Amount"), {{"Good", v[8].c_str()}, {"Waste", "250"}, {"Unit", "Sheet"}});
  Attributes(Line(job, "Schedule"),
             {{"Start", "2027-01-04T11:00:00+01:00"}, {"End", "2027-01-04T14:30:00+01:00"}});
  Attributes(Line(job, "Note"), {{"Author", "Planning"}, {"Text", v[9].c_str()}});
  Attributes(Line(job, "Device"),
             {{"DeviceID", "Press-7"}, {"Class", "ConventionalPrinting"}, {"Location", "Hall 2"}});
  Attributes(Line(job, "Ink"),
             {{"Front", "4"}, {"Back", "4"}, {"Coating", "Dispersion"}, {"Varnish", "None"}});
  Attributes(Line(job, "Finishing"),
             {{"Folding", "F16-7"}, {"Cutting", "true"}, {"Binding", "Perfect"}});
  Attributes(Line(job, "Delivery"), {{"Address", "Dock 3"}, {"Carrier", "Own"}, {"Pallets", "2"}});
  Attributes(Line(job, "Contact"),
             {{"Person", "Ann Lee"}, {"Phone", "+49 30 1234567"}, {"Role", "Planner"}});
  Attributes(Line(job, "Approval"), {{"Status", "Approved"}, {"By", "QA"}, {"Date", "2027-01-03"}});
  Attributes(Line(job, "Proof"),
             {{"Type", "Soft"}, {"Received", "true"}, {"Colour", "ISO Coated v2"}});
  Attributes(Line(job, "Priority"),
             {{"Level", "Normal"}, {"Rush", "false"}, {"Reason", "Regular order"}});
  std::string out;
  StringWriter writer(out);
  // The raw format adds no line breaks, so the text nodes supply them all. The second flag stops
  // pugixml from writing a declaration of its own in front of the instruction above.
  doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
  return out;
}

void CountSends(benchmark::State& state, std::size_t bytes) {
  CountMessages(state);
  state.counters["message_bytes"] = static_cast<double>(bytes);
}

// Compares every message byte for byte with PugiSend before timing. The object used for the check
// goes on into the timed loop, so the rounds measure sends from an object already used.
void PelmSendCase(benchmark::State& state) {
  const std::vector<SendValues>& all = SendMessages();
  PELMXML xml;
  pugi::xml_document doc;
  std::size_t bytes = 0;
  for (const SendValues& values : all) {
    const std::string message = PelmSend(xml, values);
    if (message != PugiSend(doc, ForPugi(values))) {
      state.SkipWithError("message differs from pugixml's");
      return;
    }
    // The last message's size stands for all; they differ only by the digits of the drawn numbers.
    bytes = message.size();
  }
  for (auto _ : state) {
    for (const SendValues& values : all) {
      std::string message = PelmSend(xml, values);
      benchmark::DoNotOptimize(message.data());
    }
  }
  CountSends(state, bytes);
}

void PugiSendCase(benchmark::State& state) {
  std::vector<PugiSendValues> all;
  for (const SendValues& values : SendMessages()) all.push_back(ForPugi(values));
  pugi::xml_document doc;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const PugiSendValues& values : all) {
      std::string message = PugiSend(doc, values);
      bytes = message.size();
      benchmark::DoNotOptimize(message.data());
    }
  }
  CountSends(state, bytes);
}

// Follows CaseName with the size in KB, as in Receive/normal/4KB/pelmxml; the layout is fixed
// because Messages generates Layout::Normal.
std::string SmallName(const char* what, std::size_t kilobytes, const char* who) {
  return std::string(what) + "/normal/" + std::to_string(kilobytes) + "KB/" + who;
}

benchmark::internal::Benchmark* Add(const std::string& name,
                                    std::function<void(benchmark::State&)> body) {
  return benchmark::RegisterBenchmark(
             name.c_str(), [body = std::move(body)](benchmark::State& state) { body(state); })
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

// Adds 3 sizes x 2 kinds of reuse x 3 implementations = 18 receive cases, and 2 send cases. It
// only registers them, so it has to be called before the benchmarks are run.
void RegisterSmallCases() {
  for (std::size_t kilobytes : {1, 4, 64}) {
    for (Reuse reuse : {Reuse::Object, Reuse::NewPerMessage}) {
      const char* what = reuse == Reuse::Object ? "Receive" : "ReceiveNew";
      // Captures by value, as the loop variables are gone when the case runs.
      Add(SmallName(what, kilobytes, "pelmxml"),
          [=](benchmark::State& state) { PelmReceiveCase(state, kilobytes, reuse); });
      Add(SmallName(what, kilobytes, "pugixml_same"),
          [=](benchmark::State& state) { PugiReceiveCase(state, kilobytes, reuse); });
      Add(SmallName(what, kilobytes, "rapidxml_same"),
          [=](benchmark::State& state) { RapidReceiveCase(state, kilobytes, reuse); });
    }
  }
  Add("Send/-/1KB/pelmxml", PelmSendCase);
  Add("Send/-/1KB/pugixml_same", PugiSendCase);
}

}  // namespace pelm::bench
