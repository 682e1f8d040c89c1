#pragma once

#include <pelmxml/component.hpp>

#include "component/dispatch.hpp"
#include "pelmxml_h.h"

#include <windows.h>

#include <oaidl.h>

#include <span>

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

  HRESULT STDMETHODCALLTYPE AddInput(BSTR* cData, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE AttributeNames(LONG* nBegNode, LONG* nEndNode, SHORT* nCount,
                                           BSTR* cElement, BSTR* cAttribute, BSTR* result) override;
  HRESULT STDMETHODCALLTYPE Build(BSTR* cAction, SAFEARRAY** Template,
                                  VARIANT* bRetainFormat) override;
  HRESULT STDMETHODCALLTYPE ClearInput() override;
  HRESULT STDMETHODCALLTYPE ClearKeywordTable() override;
  HRESULT STDMETHODCALLTYPE ClearOutput() override;
  HRESULT STDMETHODCALLTYPE GetNodeBegEnd(LONG* nCurrPtr, LONG* nNodeBeg, LONG* nNodeEnd) override;
  HRESULT STDMETHODCALLTYPE GetNodePointer(LONG* nBegNode, LONG* nEndNode, SHORT* nCount,
                                           BSTR* cElement, BSTR* cAttribute, VARIANT* cValue,
                                           LONG* result) override;
  HRESULT STDMETHODCALLTYPE MessageLineCount(SHORT* result) override;
  HRESULT STDMETHODCALLTYPE MessageLine(SHORT* nLine, BSTR* result) override;
  HRESULT STDMETHODCALLTYPE NodeValue(LONG* nBegNode, LONG* nEndNode, SHORT* nCount, BSTR* cElement,
                                      BSTR* cAttribute, VARIANT* vDefault, BSTR* result) override;
  HRESULT STDMETHODCALLTYPE Parse() override;
  HRESULT STDMETHODCALLTYPE SetKeywordValue(BSTR* cKeyWord, BSTR* cKeyValue) override;

  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override;

 private:
  AutomationObject();
  ~AutomationObject();

  // Runs an operation for the method table; a failure goes to the error object.
  HRESULT CallFromTable(detail::OperationId id, std::span<detail::Argument> arguments,
                        Variant* result = nullptr) noexcept;
  // The same for an operation with a result, stored as the method table hands it out; on failure
  // the empty value of its type.
  HRESULT CallForResult(detail::OperationId id, std::span<detail::Argument> arguments,
                        BSTR& result);
  HRESULT CallForResult(detail::OperationId id, std::span<detail::Argument> arguments,
                        LONG& result);
  HRESULT CallForResult(detail::OperationId id, std::span<detail::Argument> arguments,
                        SHORT& result);

  LONG references_ = 1;
  PELMXML object_;
};

}  // namespace pelm::com
