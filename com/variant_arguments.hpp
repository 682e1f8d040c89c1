#pragma once

#include <pelmxml/variant.hpp>

#include "component/argument.hpp"

#include <windows.h>

#include <oaidl.h>

#include <cstdint>

namespace pelm::com {

// What a script host or a C++ client passes, as a dispatch argument: a variable by reference or a
// value, an array (by reference too) of strings, of variants or of numbers, dates or truth
// values, whose elements become text as the variant conversion makes it, or a script array
// object with a length. A value that no parameter can take becomes an error value, so that binding
// it fails with a conversion error.
detail::Argument ArgumentFromVariant(const VARIANT& value);

// An output argument: a variable that the output can go back into (a variant or a 32-bit number
// by reference), or a value, which is not written back. A variable of any other type would lose
// the output, so it becomes a value that fails to bind, as the standard dispatch refuses it.
detail::Argument ArgumentFromOutput(const VARIANT& value);

// An array argument whose elements are declared to be of this type; the array's own record of
// its type, or its features, take precedence. A null pointer is the null array.
detail::Argument ArgumentFromArray(SAFEARRAY* array, VARTYPE declared);

// Writes an output of a call back into the caller's variable; a value passed by value is left as
// it is.
void WriteOutput(VARIANT& target, const detail::Argument& value);

// The result of a call; `out` must be initialised.
void StoreResult(const Variant& result, VARIANT& out);

}  // namespace pelm::com
