// Input: a received message as UTF-8. Read four ways, it gives one reading: handed over whole
// (AddInputBytes), read from a stream a piece at a time (AddInputStream), split into lines at
// each LF by the client and added a line at a time (AddInput), and the same lines read by the
// reference model. The bytes are stored as one copy with the next line's text right after each
// line, the lines one by one, so the scanners' reads past a line's end meet other bytes in each;
// the reference model reads a character at a time. Node tables, element text and attributes
// must agree, and attribute values with the reference model's; malformed UTF-8 is
// input_bytes_fuzz's. A message in another encoding is read whole and from a stream only.
#include "parse/reference_model.hpp"
#include "support.hpp"

#include <pelmxml/component.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

using pelm::PELMXML;
using pelm::String;
using pelm::fuzz::Answers;
using pelm::fuzz::Require;

// What a read answers, an error as its kind.
template <class F>
String Answer(F&& read) {
  try {
    return read();
  } catch (const pelm::Error& e) {
    return u"error " + String(1, static_cast<char16_t>(u'0' + static_cast<int>(e.kind())));
  }
}

bool SameNodes(const PELMXML& a, const PELMXML& b) {
  if (a.NodeCount() != b.NodeCount() || a.NodeSlotCount() != b.NodeSlotCount()) return false;
  for (std::int32_t i = 0; i <= a.NodeCount(); ++i) {
    if (!(a.Node(i) == b.Node(i))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelm;
  const std::string_view bytes = fuzz::Bytes(data, size);
  PELMXML whole;
  if (!Answers({ErrorKind::Conversion}, [&] { whole.AddInputBytes(bytes); })) return 0;

  PELMXML streamed;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(
      fmemopen(const_cast<std::uint8_t*>(data), size, "rb"), &std::fclose);
  if (size > 0) streamed.AddInputStream(stream.get());
  if (!fuzz::ReadAsUtf8(bytes)) {
    whole.Parse();
    streamed.Parse();
    Require(SameNodes(whole, streamed), "the bytes and the stream give other node tables");
    return 0;
  }

  PELMXML byLines;
  testing::ReferenceModel model;
  for (std::size_t start = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0; start < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    const std::string_view line =
        fuzz::ReceivedLine(bytes.substr(start, end - start), end < bytes.size());
    const String text = FromUtf8(line);
    byLines.AddInput(text);
    model.AddInput(text);
    start = end + 1;
  }

  whole.Parse();
  streamed.Parse();
  byLines.Parse();
  model.Parse();
  Require(SameNodes(whole, byLines), "the bytes and the lines give other node tables");
  Require(SameNodes(whole, streamed), "the bytes and the stream give other node tables");
  Require(model.NodeCount() == whole.NodeCount() &&
              static_cast<std::int32_t>(model.Nodes().size()) == whole.NodeSlotCount(),
          "the reference model gives another node count");
  for (std::int32_t i = 1; i <= whole.NodeCount(); ++i) {
    const NodeEntry node = whole.Node(i);
    Require(node == model.Nodes()[static_cast<std::size_t>(i)],
            "the reference model gives another node");
    const String text = Answer([&] { return whole.NodeText(i); });
    Require(text == Answer([&] { return byLines.NodeText(i); }) &&
                text == Answer([&] { return streamed.NodeText(i); }),
            "the bytes, the stream and the lines give another element text");
    const String names = Answer([&] { return whole.AttributeNames(i, i, 1, node.cPath, u""); });
    Require(names == Answer([&] { return byLines.AttributeNames(i, i, 1, node.cPath, u""); }) &&
                names == Answer([&] { return model.AttributeNames(i, i, 1, node.cPath, u""); }),
            "the bytes, the lines and the reference model give other attribute names");
    if (!Answers({ErrorKind::Overflow}, [&] { model.GetAttributes(i); })) continue;
    const auto& attributes = model.Attributes();
    for (auto a = attributes.begin(); a != attributes.end(); ++a) {
      // A search finds the first attribute of a name; an empty or braced name is no plain name.
      const bool plain = !a->name.empty() && a->name.front() != u'{';
      const bool first = std::none_of(attributes.begin(), a,
                                      [&](const auto& before) { return before.name == a->name; });
      Require(!plain || !first || whole.NodeValue(i, i, 1, node.cPath, a->name) == a->value,
              "the bytes and the reference model give another attribute value");
    }
  }
  return 0;
}
