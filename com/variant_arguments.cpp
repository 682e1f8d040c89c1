#include "variant_arguments.hpp"

#include <pelmxml/error.hpp>

#include "bstr.hpp"

#include <charconv>
#include <limits>
#include <string>
#include <vector>

namespace pelm::com {
namespace {

const Variant kUnusable = Variant::ErrorValue(kStatusTypeMismatch);

// Holds a VARIANT that this code owns and clears it on the way out.
struct OwnedVariant {
  VARIANT value;
  OwnedVariant() { VariantInit(&value); }
  ~OwnedVariant() { VariantClear(&value); }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
};

const VARIANT& Dereferenced(const VARIANT& value) {
  const VARIANT* current = &value;
  while (V_VT(current) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(current) != nullptr) {
    current = V_VARIANTREF(current);
  }
  return *current;
}

Variant FromDouble(const VARIANT& value) {
  OwnedVariant number;
  if (FAILED(VariantChangeType(&number.value, const_cast<VARIANT*>(&value), 0, VT_R8)))
    return kUnusable;
  return Variant(V_R8(&number.value));
}

Variant FromDate(DATE date) {
  SYSTEMTIME time{};
  if (!VariantTimeToSystemTime(date, &time)) return kUnusable;
  return Variant(
      DateTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond});
}

// A single's own shortest digits, not those of the double it widens to: 0.1 stays 0.1.
Variant FromSingle(float number) {
  char digits[32];
  const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  double widened = number;
  std::from_chars(digits, end, widened);
  return Variant(widened);
}

// A 64-bit, currency or decimal number as the platform writes it without a locale, since a double
// would lose digits: as text it still binds to a number, and overflows there as a number does.
Variant FromExactDigits(const VARIANT& value) {
  OwnedVariant text;
  if (FAILED(VariantChangeTypeEx(&text.value, const_cast<VARIANT*>(&value), LOCALE_INVARIANT, 0,
                                 VT_BSTR))) {
    return kUnusable;
  }
  return Variant(FromBstr(V_BSTR(&text.value)));
}

// A single value; arrays and objects are handled by the caller.
Variant ScalarFromVariant(const VARIANT& value) {
  const bool byRef = (V_VT(&value) & VT_BYREF) != 0;
  switch (V_VT(&value) & ~VT_BYREF) {
    case VT_EMPTY:
      return byRef ? kUnusable : Variant();
    case VT_NULL:
      return byRef ? kUnusable : Variant::Null();
    case VT_ERROR:
      return Variant::ErrorValue(byRef ? *V_ERRORREF(&value) : V_ERROR(&value));
    case VT_BOOL:
      return Variant((byRef ? *V_BOOLREF(&value) : V_BOOL(&value)) != VARIANT_FALSE);
    case VT_I2:
      return Variant(static_cast<std::int16_t>(byRef ? *V_I2REF(&value) : V_I2(&value)));
    case VT_I4:
      return Variant(static_cast<std::int32_t>(byRef ? *V_I4REF(&value) : V_I4(&value)));
    case VT_INT:
      return Variant(static_cast<std::int32_t>(byRef ? *V_INTREF(&value) : V_INT(&value)));
    case VT_I1:
      return Variant(static_cast<std::int32_t>(byRef ? *V_I1REF(&value) : V_I1(&value)));
    case VT_UI1:
      return Variant(static_cast<std::int32_t>(byRef ? *V_UI1REF(&value) : V_UI1(&value)));
    case VT_UI2:
      return Variant(static_cast<std::int32_t>(byRef ? *V_UI2REF(&value) : V_UI2(&value)));
    case VT_R8:
      return Variant(byRef ? *V_R8REF(&value) : V_R8(&value));
    case VT_R4:
      return FromSingle(byRef ? *V_R4REF(&value) : V_R4(&value));
    case VT_UI4:
    case VT_UINT:
      return FromDouble(value);
    case VT_I8:
    case VT_UI8:
    case VT_CY:
    case VT_DECIMAL:
      return FromExactDigits(value);
    case VT_DATE:
      return FromDate(byRef ? *V_DATEREF(&value) : V_DATE(&value));
    case VT_BSTR:
      return Variant(FromBstr(byRef ? *V_BSTRREF(&value) : V_BSTR(&value)));
    default:
      return kUnusable;
  }
}

// One element of an array as text, or false when it has none.
bool ElementText(const VARIANT& element, String& text) {
  try {
    text = ToText(ScalarFromVariant(Dereferenced(element)));
    return true;
  } catch (const Error&) {
    return false;
  }
}

// The size of an element of this type in an array, or 0 for a type whose elements are never
// template lines or whose layout is not known here.
ULONG ElementSize(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    case VT_DECIMAL:
      return sizeof(DECIMAL);
    case VT_BSTR:
      return sizeof(BSTR);
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return sizeof(IUnknown*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

// The type of an array's elements: the one the array records; else the one its features imply,
// since a script host's dynamic arrays record none; else the one the caller declares (the
// variant's own type, or the interface's for the method table).
VARTYPE ElementType(SAFEARRAY* array, VARTYPE declared) {
  VARTYPE type = VT_EMPTY;
  if (SUCCEEDED(SafeArrayGetVartype(array, &type))) return type;
  if ((array->fFeatures & FADF_RECORD) != 0) return VT_RECORD;
  if ((array->fFeatures & FADF_VARIANT) != 0) return VT_VARIANT;
  if ((array->fFeatures & FADF_BSTR) != 0) return VT_BSTR;
  if ((array->fFeatures & FADF_DISPATCH) != 0) return VT_DISPATCH;
  if ((array->fFeatures & FADF_UNKNOWN) != 0) return VT_UNKNOWN;
  return declared;
}

// An element in place, seen as a variant: a variant element as it is, any other by reference.
VARIANT ElementView(void* element, VARTYPE type) {
  if (type == VT_VARIANT) return *static_cast<VARIANT*>(element);
  VARIANT view;
  VariantInit(&view);
  V_VT(&view) = static_cast<VARTYPE>(VT_BYREF | type);
  V_BYREF(&view) = element;
  return view;
}

detail::Argument FromOneDimension(SAFEARRAY* array, VARTYPE declared) {
  LONG lower = 0;
  LONG upper = 0;
  const VARTYPE type = ElementType(array, declared);
  const ULONG size = ElementSize(type);
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(array, 1, &upper)) || size == 0 || array->cbElements != size) {
    return kUnusable;
  }
  // The platform reports the upper bound in 32 bits, wrapped round where the elements reach past
  // the range; such an array keeps the bound reported and has no line 1 to read.
  const ULONG count = array->rgsabound[0].cElements;
  if (std::int64_t{lower} + count - 1 != upper) return detail::UnreadableArray{upper};
  std::vector<String> elements;
  elements.reserve(count);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) return kUnusable;
  detail::Argument result;
  try {
    ULONG i = 0;
    for (; i < count; ++i) {
      const VARIANT element = ElementView(static_cast<char*>(data) + std::size_t{i} * size, type);
      if (!ElementText(element, elements.emplace_back())) break;
    }
    if (i < count) {
      result = detail::ElementWithoutText{static_cast<std::int32_t>(lower + static_cast<LONG>(i))};
    } else {
      result = StringArray(lower, std::move(elements));
    }
  } catch (...) {
    SafeArrayUnaccessData(array);
    throw;
  }
  SafeArrayUnaccessData(array);
  return result;
}

HRESULT GetProperty(IDispatch& object, const wchar_t* name, VARIANT& out) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return object.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &out,
                       nullptr, nullptr);
}

// A script array: an object with a length and elements named "0", "1", ...; a missing element
// (a hole) reads as empty.
detail::Argument FromScriptArray(IDispatch* object) {
  if (object == nullptr) return kUnusable;
  OwnedVariant length;
  OwnedVariant count;
  if (FAILED(GetProperty(*object, L"length", length.value)) ||
      FAILED(VariantChangeType(&count.value, &length.value, 0, VT_I4)) || V_I4(&count.value) < 0) {
    return kUnusable;
  }
  std::vector<String> elements;
  elements.reserve(static_cast<std::size_t>(V_I4(&count.value)));
  for (LONG i = 0; i < V_I4(&count.value); ++i) {
    OwnedVariant element;
    const std::wstring name = std::to_wstring(i);
    const HRESULT hr = GetProperty(*object, name.c_str(), element.value);
    if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND) {
      elements.emplace_back();
    } else if (FAILED(hr)) {
      return kUnusable;
    } else if (!ElementText(element.value, elements.emplace_back())) {
      return detail::ElementWithoutText{static_cast<std::int32_t>(i)};
    }
  }
  return StringArray(0, std::move(elements));
}

}  // namespace

detail::Argument ArgumentFromArray(SAFEARRAY* array, VARTYPE declared) {
  if (array == nullptr) return StringArray();
  if (SafeArrayGetDim(array) == 1) return FromOneDimension(array, declared);
  LONG upper = 0;
  if (FAILED(SafeArrayGetUBound(array, 1, &upper))) return kUnusable;
  return detail::UnreadableArray{upper};
}

detail::Argument ArgumentFromVariant(const VARIANT& value) {
  const VARIANT& actual = Dereferenced(value);
  const VARTYPE type = V_VT(&actual);
  if ((type & VT_ARRAY) != 0) {
    return ArgumentFromArray((type & VT_BYREF) != 0 ? *V_ARRAYREF(&actual) : V_ARRAY(&actual),
                             static_cast<VARTYPE>(type & VT_TYPEMASK));
  }
  if (type == VT_DISPATCH) return FromScriptArray(V_DISPATCH(&actual));
  if (type == (VT_BYREF | VT_DISPATCH)) return FromScriptArray(*V_DISPATCHREF(&actual));
  return ScalarFromVariant(actual);
}

detail::Argument ArgumentFromOutput(const VARIANT& value) {
  const VARTYPE type = V_VT(&value);
  if ((type & VT_BYREF) != 0 && type != (VT_BYREF | VT_VARIANT) && type != (VT_BYREF | VT_I4)) {
    return kUnusable;
  }
  return ArgumentFromVariant(value);
}

void WriteOutput(VARIANT& target, const detail::Argument& value) {
  const auto* number = std::get_if<Variant>(&value);
  if (number == nullptr || number->type() != Variant::Type::Int32) return;
  if (V_VT(&target) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&target) != nullptr) {
    VARIANT& variable = *V_VARIANTREF(&target);
    VariantClear(&variable);
    V_VT(&variable) = VT_I4;
    V_I4(&variable) = number->AsInt32();
  } else if (V_VT(&target) == (VT_BYREF | VT_I4) && V_I4REF(&target) != nullptr) {
    *V_I4REF(&target) = number->AsInt32();
  }
}

void StoreResult(const Variant& result, VARIANT& out) {
  switch (result.type()) {
    case Variant::Type::String:
      V_BSTR(&out) = ToBstr(result.AsString());
      V_VT(&out) = VT_BSTR;
      break;
    case Variant::Type::Int16:
      V_VT(&out) = VT_I2;
      V_I2(&out) = result.AsInt16();
      break;
    case Variant::Type::Int32:
      V_VT(&out) = VT_I4;
      V_I4(&out) = result.AsInt32();
      break;
    default:
      V_VT(&out) = VT_EMPTY;
      break;
  }
}

}  // namespace pelm::com
