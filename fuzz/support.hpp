#pragma once

// Helpers shared by the fuzz targets: turning bytes into 16-bit text, and checks that end the run
// with a report the moment an invariant fails.

#include <pelmxml/error.hpp>
#include <pelmxml/text.hpp>

#include "parse/input_encoding.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace pelm::fuzz {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// Bytes as text, one code unit per byte, so that seed files stay readable; the byte 0xFF takes
// the next two bytes as one code unit, which reaches every unit, unpaired surrogates included.
inline String Text(std::string_view bytes) {
  String text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0xFF && i + 2 < bytes.size()) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                           static_cast<unsigned char>(bytes[i + 2])));
      i += 2;
    } else {
      text.push_back(static_cast<char16_t>(byte));
    }
  }
  return text;
}

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Whether a received message of these bytes is read as UTF-8; the others are encodings_fuzz's.
inline bool ReadAsUtf8(std::string_view bytes) {
  try {
    return detail::DetectEncoding(bytes, 1).encoding == detail::Encoding::Utf8;
  } catch (const Error&) {
    return false;
  }
}

// Calls visit(line) for the text split at each line feed; the line feeds go, everything else
// stays in its line.
template <class F>
void ForEachLine(std::u16string_view text, F&& visit) {
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(u'\n', start)) != std::u16string_view::npos;
       start = end + 1) {
    visit(text.substr(start, end - start));
  }
  visit(text.substr(start));
}

// The text split at each line feed, as ForEachLine splits it.
inline std::vector<String> Lines(std::u16string_view text) {
  std::vector<String> lines;
  ForEachLine(text, [&](std::u16string_view line) { lines.emplace_back(line); });
  return lines;
}

// A received line without its LF, when `ended` by one, as AddInputBytes stores it: the CR of a
// CR LF goes, unless a CR stands before it, since a CR that ends a stored line is one line end
// with it.
template <class Ch>
std::basic_string_view<Ch> ReceivedLine(std::basic_string_view<Ch> line, bool ended) {
  const bool crLf = ended && line.ends_with(Ch{'\r'});
  if (crLf && !(line.size() >= 2 && line[line.size() - 2] == Ch{'\r'})) line.remove_suffix(1);
  return line;
}

// Runs the call; a pelm::Error of one of the allowed kinds is an answer, anything else a finding.
// Returns whether the call succeeded.
template <class F>
bool Answers(std::initializer_list<ErrorKind> allowed, F&& call) {
  try {
    call();
    return true;
  } catch (const Error& e) {
    for (const ErrorKind kind : allowed) {
      if (e.kind() == kind) return false;
    }
    Fail(e.what());
  }
}

// Whether the call fails with a pelm::Error of exactly this kind; any other error is a finding.
template <class F>
bool FailsWith(ErrorKind kind, F&& call) {
  try {
    call();
    return false;
  } catch (const Error& e) {
    if (e.kind() != kind) Fail(e.what());
    return true;
  }
}

}  // namespace pelm::fuzz
