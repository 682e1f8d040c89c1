#include <pelmxml/error.hpp>

#include "genlib/checked.hpp"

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

}  // namespace

Error::Error(ErrorKind kind) : std::runtime_error(StandardDescription(kind)), kind_(kind) {}

Error::Error(ErrorKind kind, const std::string& what)
    : std::runtime_error(std::string(StandardDescription(kind)) + ": " + what), kind_(kind) {}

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
  return kStatusInvalidArg;
}

namespace detail {

void ThrowOverflow(const char* what) { throw Error(ErrorKind::Overflow, what); }
void ThrowIndex(const char* what) { throw Error(ErrorKind::Index, what); }

}  // namespace detail
}  // namespace pelm
