#pragma once

#include <pelmxml/text.hpp>

#include <windows.h>

#include <new>

namespace pelm::com {

// BSTR and String hold the same 16-bit code units; a null BSTR is the empty string.
inline String FromBstr(const BSTR text) {
  if (text == nullptr) return {};
  return String(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

inline BSTR ToBstr(std::u16string_view text) {
  BSTR copy = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                static_cast<UINT>(text.size()));
  if (copy == nullptr) throw std::bad_alloc();
  return copy;
}

}  // namespace pelm::com
