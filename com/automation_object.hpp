#pragma once

#include <pelmxml/component.hpp>

#include "component/dispatch.hpp"
#include "pelmxml_h.h"

#include <windows.h>

#include <oaidl.h>

namespace pelm::com {

// One PELMXML object as clients see it: the dual interface, whose method table and IDispatch
// both go through the dispatch core, and the error object support of the method table.
class AutomationObject final : public _PELMXML, public ISupportErrorInfo {
 public:
  static HRESULT Create(REFIID iid, void** out);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* badArgument) override;

  // The operations, as the operation table declares them.
#include "method_declarations.inc"

  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override;

 private:
  AutomationObject();
  ~AutomationObject();

  // Runs an operation for the method table with the caller's arguments; a failure goes to the
  // error object, and the outputs go back into the caller's variables.
  template <class... Parameters>
  HRESULT CallFromTable(detail::OperationId id, Parameters*... parameters) noexcept;
  // The same for an operation with a result, stored as the method table hands it out; on failure
  // the empty value of its type.
  template <class Result, class... Parameters>
  HRESULT CallForResult(detail::OperationId id, Result* result, Parameters*... parameters) noexcept;

  LONG references_ = 1;
  PELMXML object_;
};

}  // namespace pelm::com
