#include "automation_object.hpp"

#include "bstr.hpp"
#include "error_report.hpp"
#include "module.hpp"
#include "variant_arguments.hpp"

#include <new>
#include <utility>
#include <vector>

namespace pelm::com {
namespace {

using detail::Argument;
using detail::OperationId;

// No exception leaves a method of the interface. Running out of memory is reported as a failed
// operation is, through the error object for the method table and through the exception record
// for IDispatch.
template <class F>
HRESULT Guarded(F body, EXCEPINFO* exception = nullptr, bool throughInvoke = false) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    const detail::Outcome outcome = detail::OutOfMemory();
    return throughInvoke ? ReportThroughExcepInfo(outcome, exception)
                         : ReportThroughErrorObject(outcome);
  } catch (...) {
    return E_UNEXPECTED;
  }
}

Argument Text(const BSTR* text) { return Variant(FromBstr(*text)); }
Argument Whole(const LONG* number) { return Variant(static_cast<std::int32_t>(*number)); }
Argument Whole(const SHORT* number) { return Variant(static_cast<std::int16_t>(*number)); }
Argument Optional(const VARIANT* value) {
  return value == nullptr ? Argument(Variant::Missing()) : ArgumentFromVariant(*value);
}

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

HRESULT AutomationObject::InterfaceSupportsErrorInfo(REFIID iid) {
  return IsEqualIID(iid, IID__PELMXML) ? S_OK : S_FALSE;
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

  return Guarded(
      [&] {
        // The host passes the arguments last first.
        const UINT count = given.cArgs;
        std::vector<Argument> arguments;
        arguments.reserve(count);
        const std::span<const detail::Parameter> parameters = operation->parameters();
        for (UINT i = 0; i < count; ++i) {
          const VARIANT& argument = given.rgvarg[count - 1 - i];
          const bool output = i < parameters.size() && parameters[i].output;
          arguments.push_back(output ? ArgumentFromOutput(argument)
                                     : ArgumentFromVariant(argument));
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
        // does.
        if (outcome.badArgument >= 0) {
          if (badArgument != nullptr)
            *badArgument = count - 1 - static_cast<UINT>(outcome.badArgument);
          return static_cast<HRESULT>(outcome.status);
        }
        if (outcome.status == detail::kStatusBadParamCount)
          return static_cast<HRESULT>(outcome.status);
        return ReportThroughExcepInfo(outcome, exception);
      },
      exception, true);
}

HRESULT AutomationObject::CallFromTable(OperationId id, std::span<Argument> arguments,
                                        Variant* result) noexcept {
  detail::Outcome outcome =
      detail::Invoke(object_, detail::kOperations[static_cast<std::size_t>(id)], arguments);
  if (result != nullptr) *result = std::move(outcome.result);
  if (outcome.ok()) return S_OK;
  return ReportThroughErrorObject(outcome);
}

HRESULT AutomationObject::CallForResult(OperationId id, std::span<Argument> arguments,
                                        BSTR& result) {
  Variant value;
  const HRESULT hr = CallFromTable(id, arguments, &value);
  result = ToBstr(value.AsString());
  return hr;
}

HRESULT AutomationObject::CallForResult(OperationId id, std::span<Argument> arguments,
                                        LONG& result) {
  Variant value;
  const HRESULT hr = CallFromTable(id, arguments, &value);
  result = value.AsInt32();
  return hr;
}

HRESULT AutomationObject::CallForResult(OperationId id, std::span<Argument> arguments,
                                        SHORT& result) {
  Variant value;
  const HRESULT hr = CallFromTable(id, arguments, &value);
  result = value.AsInt16();
  return hr;
}

HRESULT AutomationObject::AddInput(BSTR* cData, VARIANT* result) {
  if (cData == nullptr || result == nullptr) return E_POINTER;
  VariantInit(result);
  return Guarded([&] {
    Argument arguments[] = {Text(cData)};
    return CallFromTable(OperationId::AddInput, arguments);
  });
}

HRESULT AutomationObject::AttributeNames(LONG* nBegNode, LONG* nEndNode, SHORT* nCount,
                                         BSTR* cElement, BSTR* cAttribute, BSTR* result) {
  if (!nBegNode || !nEndNode || !nCount || !cElement || !cAttribute || !result) return E_POINTER;
  *result = nullptr;
  return Guarded([&] {
    Argument arguments[] = {Whole(nBegNode), Whole(nEndNode), Whole(nCount), Text(cElement),
                            Text(cAttribute)};
    return CallForResult(OperationId::AttributeNames, arguments, *result);
  });
}

HRESULT AutomationObject::Build(BSTR* cAction, SAFEARRAY** Template, VARIANT* bRetainFormat) {
  if (cAction == nullptr || Template == nullptr) return E_POINTER;
  return Guarded([&] {
    Argument arguments[] = {Text(cAction), ArgumentFromArray(*Template, VT_BSTR),
                            Optional(bRetainFormat)};
    return CallFromTable(OperationId::Build, arguments);
  });
}

HRESULT AutomationObject::ClearInput() {
  return Guarded([&] { return CallFromTable(OperationId::ClearInput, {}); });
}

HRESULT AutomationObject::ClearKeywordTable() {
  return Guarded([&] { return CallFromTable(OperationId::ClearKeywordTable, {}); });
}

HRESULT AutomationObject::ClearOutput() {
  return Guarded([&] { return CallFromTable(OperationId::ClearOutput, {}); });
}

HRESULT AutomationObject::GetNodeBegEnd(LONG* nCurrPtr, LONG* nNodeBeg, LONG* nNodeEnd) {
  if (!nCurrPtr || !nNodeBeg || !nNodeEnd) return E_POINTER;
  return Guarded([&] {
    Argument arguments[] = {Whole(nCurrPtr), Whole(nNodeBeg), Whole(nNodeEnd)};
    const HRESULT hr = CallFromTable(OperationId::GetNodeBegEnd, arguments);
    // The arguments hold the outputs as far as the call set them, else the values passed in.
    *nNodeBeg = std::get<Variant>(arguments[1]).AsInt32();
    *nNodeEnd = std::get<Variant>(arguments[2]).AsInt32();
    return hr;
  });
}

HRESULT AutomationObject::GetNodePointer(LONG* nBegNode, LONG* nEndNode, SHORT* nCount,
                                         BSTR* cElement, BSTR* cAttribute, VARIANT* cValue,
                                         LONG* result) {
  if (!nBegNode || !nEndNode || !nCount || !cElement || !cAttribute || !result) return E_POINTER;
  *result = 0;
  return Guarded([&] {
    Argument arguments[] = {Whole(nBegNode), Whole(nEndNode),  Whole(nCount),
                            Text(cElement),  Text(cAttribute), Optional(cValue)};
    return CallForResult(OperationId::GetNodePointer, arguments, *result);
  });
}

HRESULT AutomationObject::MessageLineCount(SHORT* result) {
  if (result == nullptr) return E_POINTER;
  *result = 0;
  return Guarded([&] { return CallForResult(OperationId::MessageLineCount, {}, *result); });
}

HRESULT AutomationObject::MessageLine(SHORT* nLine, BSTR* result) {
  if (nLine == nullptr || result == nullptr) return E_POINTER;
  *result = nullptr;
  return Guarded([&] {
    Argument arguments[] = {Whole(nLine)};
    return CallForResult(OperationId::MessageLine, arguments, *result);
  });
}

HRESULT AutomationObject::NodeValue(LONG* nBegNode, LONG* nEndNode, SHORT* nCount, BSTR* cElement,
                                    BSTR* cAttribute, VARIANT* vDefault, BSTR* result) {
  if (!nBegNode || !nEndNode || !nCount || !cElement || !cAttribute || !result) return E_POINTER;
  *result = nullptr;
  return Guarded([&] {
    Argument arguments[] = {Whole(nBegNode), Whole(nEndNode),  Whole(nCount),
                            Text(cElement),  Text(cAttribute), Optional(vDefault)};
    return CallForResult(OperationId::NodeValue, arguments, *result);
  });
}

HRESULT AutomationObject::Parse() {
  return Guarded([&] { return CallFromTable(OperationId::Parse, {}); });
}

HRESULT AutomationObject::SetKeywordValue(BSTR* cKeyWord, BSTR* cKeyValue) {
  if (cKeyWord == nullptr || cKeyValue == nullptr) return E_POINTER;
  return Guarded([&] {
    Argument arguments[] = {Text(cKeyWord), Text(cKeyValue)};
    return CallFromTable(OperationId::SetKeywordValue, arguments);
  });
}

}  // namespace pelm::com
