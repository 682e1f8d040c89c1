/*
 * Builds the errors the library throws: the kind fixes a standard description and a status, and
 * the place and detail complete the message. Code that catches an error on its way up can note the
 * place on it and rethrow. A place already noted stays, so the one set closest to the failure
 * wins. A step that changes a part of the message rebuilds the whole text through Compose.
 */
#include <pelmxml/error.hpp>

#include "genlib/checked.hpp"

#include <utility>

namespace pelm {
namespace {

const char* StandardDescription(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Overflow:
      return "Overflow";
    case ErrorKind::Index:
      return "Subscript out of range";
    case ErrorKind::Conversion:
      return "Type mismatch";
    case ErrorKind::InvalidArgument:
      return "Invalid procedure call or argument";
  }
  return "Unknown error";
}

// A key or argument name as it appears in what(): control characters become escapes, so that
// the text stays one line.
std::string Shown(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20; as
    // unsigned they are copied unchanged, which keeps UTF-8 text whole.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      // Two digits, high half first: byte 0x1B gives 1 and B, so it shows as \x1B.
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

Error::Error(ErrorKind kind) : Error(kind, std::string()) {}

Error::Error(ErrorKind kind, const std::string& detail)
    : std::runtime_error(StandardDescription(kind)),
      kind_(kind),
      description_(StandardDescription(kind)),
      detail_(detail) {
  // Reads description_ and detail_, so it runs once both are set.
  Compose();
}

Error& Error::AtTemplate(std::int32_t line) {
  if (!context_.templateLine) context_.templateLine = line;
  Compose();
  return *this;
}

Error& Error::AtTemplate(std::int32_t line, std::int32_t position) {
  if (!context_.templateLine) context_.templateLine = line;
  if (!context_.templatePosition) context_.templatePosition = position;
  Compose();
  return *this;
}

Error& Error::ForKey(std::string key) {
  if (!context_.key) context_.key = std::move(key);
  Compose();
  return *this;
}

Error& Error::AtInput(std::int32_t line, std::int32_t position) {
  // The line alone decides, so line and position come from the same call.
  if (!context_.inputLine) {
    context_.inputLine = line;
    context_.inputPosition = position;
  }
  Compose();
  return *this;
}

Error& Error::AtByteOffset(std::int64_t offset) {
  if (!context_.byteOffset) context_.byteOffset = offset;
  Compose();
  return *this;
}

Error& Error::ForArgument(std::string name) {
  if (!context_.argument) context_.argument = std::move(name);
  Compose();
  return *this;
}

Error& Error::ForFile(std::string path) {
  if (!context_.file) context_.file = std::move(path);
  Compose();
  return *this;
}

Error& Error::FromSystem(int errorNumber) {
  // Compose leaves this number out, so the message needs no rebuilding.
  if (!context_.systemError) context_.systemError = errorNumber;
  return *this;
}

void Error::Compose() {
  std::string place;
  const auto add = [&place](const std::string& part) {
    if (!place.empty()) place += ", ";
    place += part;
  };
  if (context_.file) add("file \"" + Shown(*context_.file) + "\"");
  if (context_.argument) add("argument " + Shown(*context_.argument));
  if (context_.templateLine) add("template line " + std::to_string(*context_.templateLine));
  if (context_.templatePosition) add("position " + std::to_string(*context_.templatePosition));
  if (context_.key) add("key \"" + Shown(*context_.key) + "\"");
  if (context_.inputLine) add("input line " + std::to_string(*context_.inputLine));
  if (context_.inputPosition) add("position " + std::to_string(*context_.inputPosition));
  if (context_.byteOffset) add("byte offset " + std::to_string(*context_.byteOffset));
  what_ = description_;
  if (!place.empty()) what_ += ": " + place;
  if (!detail_.empty()) what_ += ": " + detail_;
}

Status Error::status() const noexcept { return StatusOf(kind_); }

Status StatusOf(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::Overflow:
      return kStatusOverflow;
    case ErrorKind::Index:
      return kStatusBadIndex;
    case ErrorKind::Conversion:
      return kStatusTypeMismatch;
    case ErrorKind::InvalidArgument:
      return kStatusInvalidArg;
  }
  // A kind outside the cases counts as an invalid argument.
  return kStatusInvalidArg;
}

namespace detail {

// The text becomes the detail at the end of the message; the catcher adds the place, as LineReader
// does with AtTemplate.
void ThrowOverflow(const char* what) { throw Error(ErrorKind::Overflow, what); }
void ThrowIndex(const char* what) { throw Error(ErrorKind::Index, what); }

}  // namespace detail
}  // namespace pelm
