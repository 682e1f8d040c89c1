#include "automation_object.hpp"

#include "bstr.hpp"
#include "error_report.hpp"
#include "module.hpp"
#include "variant_arguments.hpp"

#include <array>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelm::com {
namespace {

using detail::Argument;
using detail::OperationId;

// No exception leaves a method of the interface. Running out of memory is reported as a failed
// operation is: `report` hands the outcome on.
template <class F, class Report>
HRESULT Guarded(F body, Report report) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return report(detail::OutOfMemory());
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// For the method table: through the error object.
template <class F>
HRESULT Guarded(F body) noexcept {
  return Guarded(body,
                 [](const detail::Outcome& outcome) { return ReportThroughErrorObject(outcome); });
}

// For IDispatch: as an exception of the invocation.
template <class F>
HRESULT GuardedInvocation(EXCEPINFO* exception, F body) noexcept {
  return Guarded(body, [exception](const detail::Outcome& outcome) {
    return ReportThroughExcepInfo(outcome, exception);
  });
}

// The caller's arguments on the method table, as the dispatcher takes them: the template as the
// interface declares it, an array of strings, and an optional argument not given as the marker
// of one left out.
Argument ArgumentOf(const BSTR* text) { return Variant(FromBstr(*text)); }
Argument ArgumentOf(const LONG* number) { return Variant(static_cast<std::int32_t>(*number)); }
Argument ArgumentOf(const SHORT* number) { return Variant(static_cast<std::int16_t>(*number)); }
Argument ArgumentOf(SAFEARRAY* const* array) { return ArgumentFromArray(*array, VT_BSTR); }
Argument ArgumentOf(const VARIANT* value) {
  return value == nullptr ? Argument(Variant::Missing()) : ArgumentFromVariant(*value);
}

// Only an optional argument may be left out.
template <class T>
bool Given(const T* argument) {
  return std::is_same_v<T, VARIANT> || argument != nullptr;
}

// The outputs are 32-bit numbers: each goes back as far as the call set it, else as passed in.
void WriteBack(LONG* variable, const Argument& argument) {
  *variable = std::get<Variant>(argument).AsInt32();
}
template <class T>
void WriteBack(T*, const Argument&) {}

// A result of the method table: the empty value of its type until the call gives one.
struct NoResult {};
void ClearResult(NoResult&) {}
void ClearResult(BSTR& result) { result = nullptr; }
void ClearResult(LONG& result) { result = 0; }
void ClearResult(SHORT& result) { result = 0; }
void ClearResult(VARIANT& result) { VariantInit(&result); }
void Store(const Variant&, NoResult&) {}
void Store(const Variant& value, BSTR& result) { result = ToBstr(value.AsString()); }
void Store(const Variant& value, LONG& result) { result = value.AsInt32(); }
void Store(const Variant& value, SHORT& result) { result = value.AsInt16(); }
void Store(const Variant& value, VARIANT& result) { StoreResult(value, result); }

HRESULT LoadTypeInfo(ITypeInfo** info) {
  ITypeLib* library = nullptr;
  HRESULT hr = LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &library);
  if (FAILED(hr)) return hr;
  hr = library->GetTypeInfoOfGuid(IID__PELMXML, info);
  library->Release();
  return hr;
}

}  // namespace

AutomationObject::AutomationObject() { ObjectCreated(); }

AutomationObject::~AutomationObject() { ObjectDestroyed(); }

HRESULT AutomationObject::Create(REFIID iid, void** out) {
  return Guarded([&] {
    auto* object = new AutomationObject();
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  });
}

HRESULT AutomationObject::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
      IsEqualIID(iid, IID__PELMXML)) {
    *out = static_cast<_PELMXML*>(this);
  } else if (IsEqualIID(iid, IID_ISupportErrorInfo)) {
    *out = static_cast<ISupportErrorInfo*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG AutomationObject::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG AutomationObject::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// IDispatch too: an argument that cannot be bound, or a failure without an exception record,
// is described by the error object only.
HRESULT AutomationObject::InterfaceSupportsErrorInfo(REFIID iid) {
  return IsEqualIID(iid, IID__PELMXML) || IsEqualIID(iid, IID_IDispatch) ? S_OK : S_FALSE;
}

HRESULT AutomationObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT AutomationObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return Guarded([&] { return LoadTypeInfo(info); });
}

HRESULT AutomationObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                        DISPID* ids) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (count == 0) return S_OK;
  if (names == nullptr || ids == nullptr) return E_POINTER;
  // Only the operations have names: arguments are passed by position.
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const detail::Operation* operation =
      names[0] == nullptr ? nullptr
                          : detail::FindOperation(reinterpret_cast<const char16_t*>(names[0]));
  if (operation == nullptr) {
    hr = DISP_E_UNKNOWNNAME;
  } else {
    ids[0] = operation->dispid;
  }
  return count > 1 ? DISP_E_UNKNOWNNAME : hr;
}

HRESULT AutomationObject::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* parameters,
                                 VARIANT* result, EXCEPINFO* exception, UINT* badArgument) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  const detail::Operation* operation = detail::FindOperation(id);
  if (operation == nullptr || (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) == 0) {
    return DISP_E_MEMBERNOTFOUND;
  }
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  const DISPPARAMS& given = parameters != nullptr ? *parameters : none;
  if (given.cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  if (given.cArgs != 0 && given.rgvarg == nullptr) return E_INVALIDARG;
  if (result != nullptr) VariantInit(result);

  return GuardedInvocation(exception, [&] {
    // The host passes the arguments last first.
    const UINT count = given.cArgs;
    std::vector<Argument> arguments;
    arguments.reserve(count);
    const std::span<const detail::Parameter> parameters = operation->parameters();
    for (UINT i = 0; i < count; ++i) {
      const VARIANT& argument = given.rgvarg[count - 1 - i];
      const bool output = i < parameters.size() && parameters[i].output;
      arguments.push_back(output ? ArgumentFromOutput(argument) : ArgumentFromVariant(argument));
    }

    const detail::Outcome outcome = detail::Invoke(object_, *operation, arguments);
    if (outcome.wroteOutputs) {
      for (UINT i = 0; i < count; ++i) {
        if (parameters[i].output) WriteOutput(given.rgvarg[count - 1 - i], arguments[i]);
      }
    }
    if (result != nullptr) StoreResult(outcome.result, *result);
    if (outcome.ok()) return S_OK;
    // Arguments that could not be bound fail the invocation itself, as the standard dispatch
    // does; the error object still says which and why.
    if (outcome.badArgument >= 0) {
      if (badArgument != nullptr) *badArgument = count - 1 - static_cast<UINT>(outcome.badArgument);
      return ReportThroughErrorObject(outcome);
    }
    if (outcome.status == detail::kStatusBadParamCount) return ReportThroughErrorObject(outcome);
    return ReportThroughExcepInfo(outcome, exception);
  });
}

template <class Result, class... Parameters>
HRESULT AutomationObject::CallForResult(OperationId id, Result* result,
                                        Parameters*... parameters) noexcept {
  if (result == nullptr || !(Given(parameters) && ...)) return E_POINTER;
  ClearResult(*result);
  return Guarded([&] {
    std::array<Argument, sizeof...(Parameters)> arguments{ArgumentOf(parameters)...};
    const detail::Operation& operation = detail::kOperations[static_cast<std::size_t>(id)];
    const detail::Outcome outcome = detail::Invoke(object_, operation, arguments);
    std::size_t i = 0;
    ((operation.parameters()[i].output ? WriteBack(parameters, arguments[i]) : void(), ++i), ...);
    Store(outcome.result, *result);
    return outcome.ok() ? S_OK : ReportThroughErrorObject(outcome);
  });
}

template <class... Parameters>
HRESULT AutomationObject::CallFromTable(OperationId id, Parameters*... parameters) noexcept {
  NoResult none;
  return CallForResult(id, &none, parameters...);
}

#include "method_definitions.inc"

}  // namespace pelm::com
