#include "node_table_format.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pelmcli {
namespace {

// Characters on screen: a surrogate pair is one.
std::size_t Width(std::u16string_view text) {
  std::size_t width = text.size();
  // A lone surrogate keeps its count of one. The test on i + 1 also holds for an empty text, where
  // size() - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      --width;
      ++i;
    }
  }
  return width;
}

// For -120 the count starts at 2, for the sign and one digit, and 120 and 12 add one each: 4. The
// 64-bit copy is needed because the lowest 32-bit number has no positive counterpart in 32 bits.
std::size_t Width(std::int32_t number) {
  std::size_t width = number < 0 ? 2 : 1;
  for (std::int64_t rest = number < 0 ? -std::int64_t{number} : number; rest >= 10; rest /= 10) {
    ++width;
  }
  return width;
}

// Writes the number's `width` characters at `out` and returns their end.
char* Put(char* out, std::int32_t number, std::size_t width) {
  // Digits are filled in from the end backwards, so `width` must be exactly Width(number); a
  // smaller one would write in front of `out`.
  std::int64_t rest = number;
  if (number < 0) {
    *out = '-';
    rest = -rest;
  }
  char* end = out + width;
  char* digit = end;
  // Runs at least once, so that 0 is written as a digit.
  do {
    *--digit = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  return end;
}

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* Spaces(char* out, std::size_t count) {
  std::memset(out, ' ', count);
  return out + count;
}

// The paths as they are written. Most tables repeat a few paths over and over, so each path's
// width is worked out once, and its UTF-8 kept within a budget: the distinct paths of a deep
// table take memory quadratic in its depth, and those past the budget are converted at each node.
class Paths {
 public:
  struct Text {
    std::string_view utf8;
    std::size_t width;
  };

  std::size_t WidthOf(const pelm::NodeView& node) { return Measured(node).width; }

  Text TextOf(const pelm::NodeView& node) {
    Known& path = Measured(node);
    if (path.kept) return {path.utf8, path.width};
    std::string utf8 = pelm::ToUtf8(node.cPath);
    if (utf8.size() <= kBudget - kept_) {
      kept_ += utf8.size();
      utf8.shrink_to_fit();  // the conversion leaves room for three bytes a unit
      path.utf8 = std::move(utf8);
      path.kept = true;
      return {path.utf8, path.width};
    }
    scratch_ = std::move(utf8);
    return {scratch_, path.width};
  }

 private:
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  static constexpr std::size_t kBudget = std::size_t{16} << 20;

  struct Known {
    std::string utf8;
    std::size_t width = kUnknown;
    bool kept = false;
  };

  // The node's path, its width worked out.
  Known& Measured(const pelm::NodeView& node) {
    const auto number = static_cast<std::size_t>(node.pathNumber);
    if (number >= known_.size()) known_.resize(number + 1);
    Known& path = known_[number];
    if (path.width == kUnknown) path.width = Width(node.cPath);
    return path;
  }

  std::vector<Known> known_;
  std::size_t kept_ = 0;  // bytes of UTF-8 kept
  std::string scratch_;   // the UTF-8 of the last path past the budget
};

void AppendJsonString(std::string_view utf8, std::string& out) {
  out += '"';
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// The attributes as a JSON object, whose names are unique: a name written twice keeps its first
// value, the one the queries read.
void AppendJsonAttributes(const std::vector<pelm::AttributeUtf8>& attributes,
                          std::unordered_set<std::string_view>& names, std::string& out) {
  out += '{';
  names.clear();
  for (const pelm::AttributeUtf8& attribute : attributes) {
    if (!names.insert(attribute.name).second) continue;
    if (names.size() > 1) out += ", ";
    AppendJsonString(attribute.name, out);
    out += ": ";
    AppendJsonString(attribute.value, out);
  }
  out += '}';
}

// kColumns is the number of columns and must stay last; the headings and the cells measured below
// follow the same order.
enum Column { kIndex, kPath, kMarker, kDepth, kLast, kBegin, kEnd, kColumns };
constexpr std::array<const char*, kColumns> kHeadings = {"index", "path",  "marker", "depth",
                                                         "last",  "begin", "end"};

}  // namespace

// The columns are as wide as their widest cell, so the table is gone through twice: once for
// the widths, once to write it. Numbers are right-aligned, texts left-aligned; the last column
// takes no padding, so that a line ends with its last character.
void WriteNodeTableText(const pelm::PELMXML& xml, StreamedOutput& out) {
  Paths paths;
  std::array<std::size_t, kColumns> widths{};
  for (std::size_t c = 0; c < kColumns; ++c) {
    widths[c] = std::char_traits<char>::length(kHeadings[c]);
  }
  xml.ForEachNode([&](std::int32_t index, const pelm::NodeView& node) {
    const std::size_t cells[kColumns] = {Width(index),
                                         paths.WidthOf(node),
                                         Width(node.cMarker),
                                         Width(node.nLevel),
                                         Width(node.nLastNode),
                                         Width(node.nBegLine) + 1 + Width(node.nBegPos),
                                         Width(node.nEndLine) + 1 + Width(node.nEndPos)};
    for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], cells[c]);
  });

  // A row takes at most the widths, the spaces between the columns and its line end.
  std::size_t rowBytes = 2 * kColumns;
  for (std::size_t c = 0; c < kColumns; ++c) rowBytes += widths[c];
  const auto pad = [&](char* at, std::size_t c, std::size_t width) {
    return c + 1 < kColumns ? Spaces(at, widths[c] - width + 2) : at;
  };
  char* at = out.Room(rowBytes);
  for (std::size_t c = 0; c < kColumns; ++c) {
    const std::string_view heading = kHeadings[c];
    const bool number = c == kIndex || c == kDepth || c == kLast;
    if (number) at = Spaces(at, widths[c] - heading.size());
    at = Put(at, heading);
    at = number ? Spaces(at, 2) : pad(at, c, heading.size());
  }
  *at++ = '\n';
  out.Wrote(at);
  xml.ForEachNode([&](std::int32_t index, const pelm::NodeView& node) {
    const Paths::Text path = paths.TextOf(node);
    char* row = out.Room(rowBytes + path.utf8.size());
    const auto right = [&](std::size_t c, std::int32_t value) {
      const std::size_t width = Width(value);
      row = Put(Spaces(row, widths[c] - width), value, width);
      row = Spaces(row, 2);
    };
    const auto position = [&](std::size_t c, std::int32_t line, std::int32_t pos) {
      const std::size_t lineWidth = Width(line);
      const std::size_t posWidth = Width(pos);
      row = Put(row, line, lineWidth);
      *row++ = ':';
      row = pad(Put(row, pos, posWidth), c, lineWidth + 1 + posWidth);
    };
    right(kIndex, index);
    row = pad(Put(row, path.utf8), kPath, path.width);
    // A marker is "<*", "<>" or empty: ASCII.
    char marker[2];
    const std::size_t markerSize = std::min(node.cMarker.size(), sizeof marker);
    for (std::size_t k = 0; k < markerSize; ++k) marker[k] = static_cast<char>(node.cMarker[k]);
    row = pad(Put(row, std::string_view(marker, markerSize)), kMarker, markerSize);
    right(kDepth, node.nLevel);
    right(kLast, node.nLastNode);
    position(kBegin, node.nBegLine, node.nBegPos);
    position(kEnd, node.nEndLine, node.nEndPos);
    *row++ = '\n';
    out.Wrote(row);
  });
  out.Flush();
}

void WriteNodeTableJson(const pelm::PELMXML& xml, bool text, StreamedOutput& out) {
  Paths paths;
  std::unordered_set<std::string_view> names;
  std::string json;
  out.Append("{\"nodes\": [");
  xml.ForEachNode([&](std::int32_t index, const pelm::NodeView& node) {
    json = index == 1 ? "\n  " : ",\n  ";
    json += "{\"index\": " + std::to_string(index) + ", \"path\": ";
    AppendJsonString(paths.TextOf(node).utf8, json);
    json += ", \"marker\": ";
    AppendJsonString(pelm::ToUtf8(node.cMarker), json);
    json += ", \"depth\": " + std::to_string(node.nLevel) +
            ", \"lastNode\": " + std::to_string(node.nLastNode) +
            ", \"begin\": {\"line\": " + std::to_string(node.nBegLine) +
            ", \"pos\": " + std::to_string(node.nBegPos) +
            "}, \"end\": {\"line\": " + std::to_string(node.nEndLine) +
            ", \"pos\": " + std::to_string(node.nEndPos) + "}, \"attributes\": ";
    AppendJsonAttributes(xml.NodeAttributesUtf8(index), names, json);
    if (text) {
      json += ", \"text\": ";
      AppendJsonString(xml.NodeTextUtf8(index), json);
    }
    json += '}';
    out.Append(json);
  });
  out.Append(xml.NodeCount() > 0 ? "\n]}\n" : "]}\n");
  out.Flush();
}

}  // namespace pelmcli
