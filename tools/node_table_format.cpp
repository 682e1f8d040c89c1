#include "node_table_format.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace pelmcli {
namespace {

std::string Position(std::int32_t line, std::int32_t pos) {
  return std::to_string(line) + ":" + std::to_string(pos);
}

// Characters on screen, not bytes: continuation bytes of UTF-8 take no column.
std::size_t Width(const std::string& utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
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
  return out + "\"";
}

}  // namespace

std::string NodeTableText(const pelm::PELMXML& xml) {
  constexpr std::size_t kColumns = 7;
  // Numbers are right-aligned, texts left-aligned.
  constexpr std::array<bool, kColumns> kRightAligned = {true, false, false, true,
                                                        true, false, false};
  std::vector<std::array<std::string, kColumns>> rows;
  rows.push_back({"index", "path", "marker", "depth", "last", "begin", "end"});
  for (std::int32_t i = 1; i <= xml.NodeCount(); ++i) {
    const pelm::NodeEntry node = xml.Node(i);
    rows.push_back({std::to_string(i), pelm::ToUtf8(node.cPath), pelm::ToUtf8(node.cMarker),
                    std::to_string(node.nLevel), std::to_string(node.nLastNode),
                    Position(node.nBegLine, node.nBegPos), Position(node.nEndLine, node.nEndPos)});
  }
  std::array<std::size_t, kColumns> widths{};
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], Width(row[c]));
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < kColumns; ++c) {
      const std::string padding(widths[c] - Width(row[c]), ' ');
      if (c > 0) line += "  ";
      line += kRightAligned[c] ? padding + row[c] : row[c] + padding;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

std::string NodeTableJson(const pelm::PELMXML& xml) {
  std::string out = "{\"nodes\": [";
  for (std::int32_t i = 1; i <= xml.NodeCount(); ++i) {
    const pelm::NodeEntry node = xml.Node(i);
    out += i == 1 ? "\n  " : ",\n  ";
    out += "{\"index\": " + std::to_string(i) +
           ", \"path\": " + JsonString(pelm::ToUtf8(node.cPath)) +
           ", \"marker\": " + JsonString(pelm::ToUtf8(node.cMarker)) +
           ", \"depth\": " + std::to_string(node.nLevel) +
           ", \"lastNode\": " + std::to_string(node.nLastNode) +
           ", \"begin\": {\"line\": " + std::to_string(node.nBegLine) +
           ", \"pos\": " + std::to_string(node.nBegPos) + "}" +
           ", \"end\": {\"line\": " + std::to_string(node.nEndLine) +
           ", \"pos\": " + std::to_string(node.nEndPos) + "}}";
  }
  out += xml.NodeCount() > 0 ? "\n]}\n" : "]}\n";
  return out;
}

}  // namespace pelmcli
