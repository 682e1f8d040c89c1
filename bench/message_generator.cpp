/*
 * Builds a synthetic device status message from a seed. GenerateMessage lets a Writer append whole
 * lines until their byte count reaches the target, then Lay joins these lines into one text
 * according to the layout. The Writer draws its choices from the one Random it shares with
 * GenerateMessage, so an added, removed or moved draw changes everything generated after it.
 */
#include "message_generator.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace pelm::bench {

std::uint64_t Random::Next() {
  // The unsigned sum wraps around by design. The increment is odd, so the state passes through all
  // 64-bit values before it repeats.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint32_t Random::Below(std::uint32_t bound) {
  // Scales the upper 32 bits of a draw to the range without a division: the product of two 32-bit
  // values fits into 64 bits, and its upper half is the result. An upper half of 0x80000000 with
  // bound 100 gives 50. A bound of 0 gives 0.
  return static_cast<std::uint32_t>((Next() >> 32) * bound >> 32);
}

namespace {

constexpr std::array<std::string_view, 4> kResponseTypes = {"Status", "KnownDevices", "QueueStatus",
                                                            "Resource"};
constexpr std::array<std::string_view, 4> kDeviceStatus = {"Running", "Idle", "Setup", "Down"};
// The texts go into attributes verbatim, so they are already escaped. "Good Production" stands
// twice and is therefore picked in two of five cases.
constexpr std::array<std::string_view, 5> kStatusDetails = {"Good Production", "Waste &amp; Setup",
                                                            "Waiting for &quot;Plate&quot;",
                                                            "Cleaning", "Good Production"};
constexpr std::array<std::string_view, 3> kPhaseStatus = {"InProgress", "Completed", "Waiting"};
constexpr std::array<std::string_view, 4> kDevices = {"Press", "Folder", "Cutter", "Binder"};
// Some names outside ASCII, so that decoding meets multi-byte sequences.
constexpr std::array<std::string_view, 6> kOperators = {
    "J\u00fcrgen M\u00fcller", "\u00c5sa Str\u00f6m", "Ann Lee",
    "\u0141ukasz W\u00f3jcik", "Zo\u00eb Dubois",     "Tom Reyes"};
constexpr std::array<std::string_view, 4> kComments = {
    "Ink level &lt; 10 % on unit 3", "Paper jam cleared", "Speed &gt; 12000 sheets/h",
    "Plate change &amp; wash-up"};

// Keeps references to the generator and the line list, so both must outlive it.
class Writer {
 public:
  Writer(Random& random, std::vector<std::string>& lines) : random_(random), lines_(lines) {}

  std::size_t Bytes() const { return bytes_; }

  void Line(std::string line) {
    // The size is taken before the move empties the string. Line ends are not counted, because Lay
    // decides on them later.
    bytes_ += line.size();
    lines_.push_back(std::move(line));
  }

  std::string Number(std::uint32_t bound) { return std::to_string(random_.Below(bound)); }
  template <std::size_t N>
  std::string_view Pick(const std::array<std::string_view, N>& choices) {
    return choices[random_.Below(N)];
  }
  // Chance(30) holds for the draws 0 to 29; 0 percent never holds and 100 always does.
  bool Chance(std::uint32_t percent) { return random_.Below(100) < percent; }

  void Response(std::int32_t id) {
    // The same number ties a response to its query: id 7 gives ID "R7" and refID "Q7".
    const std::string n = std::to_string(id);
    Line("  <Response ID=\"R" + n + "\" Type=\"" + std::string(Pick(kResponseTypes)) +
         "\" refID=\"Q" + n + "\" ReturnCode=\"0\">");
    DeviceInfo();
    if (Chance(30)) {
      Line("    <Notification Class=\"Information\" Type=\"Event\">");
      Line("      <Comment>" + std::string(Pick(kComments)) + "</Comment>");
      Line("    </Notification>");
    }
    Line("  </Response>");
  }

  void Signal(std::int32_t id) {
    Line("  <Signal ID=\"S" + std::to_string(id) + "\" Type=\"Status\" refID=\"SQ" + Number(50) +
         "\">");
    Line("    <DeviceInfo DeviceID=\"" + Device() + "\" DeviceStatus=\"" +
         std::string(Pick(kDeviceStatus)) + "\"/>");
    Line("  </Signal>");
  }

  void Comment(std::int32_t round) {
    Line("  <!-- status round " + std::to_string(round) + " at 2026-12-22T10:" + Number(60) +
         ":00 -->");
  }

 private:
  std::string Device() { return std::string(Pick(kDevices)) + "-" + Number(12); }

  void DeviceInfo() {
    const std::string head = "    <DeviceInfo DeviceID=\"" + Device() + "\" DeviceStatus=\"" +
                             std::string(Pick(kDeviceStatus)) + "\" StatusDetails=\"" +
                             std::string(Pick(kStatusDetails)) + "\"";
    const std::string rest =
        "ProductionCounter=\"" + Number(900000) + "\" SpeedCurrent=\"" + Number(15000) + "\">";
    if (Chance(25)) {  // a start tag over two lines, its attributes continued indented
      Line(head);
      // The indentation also separates the attributes: in the joined layout the two lines may be
      // concatenated without a line end, and these spaces then keep them apart.
      Line("        " + rest);
    } else {
      Line(head + " " + rest);
    }
    // Zero to three phases; with zero the loop is not entered.
    const std::uint32_t phases = random_.Below(4);
    for (std::uint32_t k = 1; k <= phases; ++k) {
      Line("      <JobPhase JobID=\"J" + Number(5000) + "\" JobPartID=\"P" + std::to_string(k) +
           "\" Status=\"" + std::string(Pick(kPhaseStatus)) + "\" Amount=\"" + Number(20000) +
           "\" TotalAmount=\"20000\"/>");
    }
    if (Chance(40)) {
      Line("      <Activity ActivityName=\"Printing &amp; Coating\" PersonalID=\"Op-" + Number(40) +
           "\" OperatorName=\"" + std::string(Pick(kOperators)) + "\" />");
    }
    Line("    </DeviceInfo>");
  }

  Random& random_;
  std::vector<std::string>& lines_;
  std::size_t bytes_ = 0;
};

std::string Lay(const std::vector<std::string>& lines, Layout layout) {
  std::string text;
  std::size_t total = 0;
  // One extra byte per line is the most the line ends can need, so the text does not reallocate
  // while it grows.
  for (const auto& line : lines) total += line.size() + 1;
  text.reserve(total);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool newLine = layout == Layout::Normal || i % kJoinedLines == 0;
    if (i > 0 && newLine) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace

GeneratedMessage GenerateMessage(std::size_t targetBytes, Layout layout, std::uint64_t seed) {
  Random random(seed);
  std::vector<std::string> lines;
  Writer writer(random, lines);
  writer.Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  writer.Line(
      "<JMF xmlns=\"urn:example:messages\" SenderID=\"Shop Gateway\" "
      "TimeStamp=\"2026-12-22T10:00:00+01:00\" Version=\"1.3\">");
  std::int32_t responses = 0;
  std::int32_t signals = 0;
  std::int32_t blocks = 0;
  // The size is tested before each block, so the last block and the end tag may go past the
  // target. A target of 0 leaves just the declaration and an empty root.
  while (writer.Bytes() < targetBytes) {
    // Blocks 0, 8 and 16 are preceded by the comments of rounds 1, 2 and 3.
    if (blocks % 8 == 0) writer.Comment(blocks / 8 + 1);
    if (writer.Chance(80)) {
      // Counting up before use makes the IDs start at R1 and leaves the number of responses in the
      // counter.
      writer.Response(++responses);
    } else {
      writer.Signal(++signals);
    }
    ++blocks;
  }
  writer.Line("</JMF>");
  return {Lay(lines, layout), responses};
}

}  // namespace pelm::bench
