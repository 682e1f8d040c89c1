#pragma once

#include <pelmxml/string_array.hpp>
#include <pelmxml/text.hpp>
#include <pelmxml/variant.hpp>

#include <cstdint>
#include <variant>

namespace pelm::detail {

// An array argument whose elements cannot be read as template lines: one of more than one
// dimension, or one whose bounds do not fit 32 bits. Only the upper bound that the platform
// reports for its first dimension is readable; line 1 fails with an index error, as for a lower
// bound above 1.
struct UnreadableArray {
  std::int32_t upperBound;
};

// An array argument with an element that has no text (an object, a nested array, Null): the
// index is the element's own, as the caller numbers it.
struct ElementWithoutText {
  std::int32_t index;
};

// One argument of a dispatched call: the value of the caller's variable, or the missing marker
// (Variant::Missing()) for an optional argument left out. A binding fills it from its own
// representation and, for the outputs of the call, copies it back afterwards.
using Argument = std::variant<Variant, StringArray, UnreadableArray, ElementWithoutText>;

// The conversions a parameter applies to its argument. Those of the typed parameters throw
// Error(Conversion) for a value of an unsuitable type and Error(Overflow) for a number outside
// the range. The missing marker is not handled here: the dispatcher rejects it for parameters
// that are not optional.
String BindText(const Argument& argument);
std::int32_t Bind32(const Argument& argument);
std::int16_t Bind16(const Argument& argument);
// Takes the array over. An array with an element without text fails with Error(Conversion)
// naming the element; it is the array's own content that fails, not the kind of argument.
StringArray BindStrings(Argument&& argument);
// Any value; an array becomes a value that has neither text nor truth value.
Variant BindOptional(const Argument& argument);

}  // namespace pelm::detail
