/*
 * Turns a failed Outcome into what a COM caller reads: the thread's error object for a method
 * table call, or an EXCEPINFO for a call through IDispatch.
 */
#include "error_report.hpp"

#include "bstr.hpp"
#include "module.hpp"
#include "pelmxml_h.h"

namespace pelm::com {

HRESULT ReportThroughErrorObject(const detail::Outcome& outcome) {
  ICreateErrorInfo* create = nullptr;
  if (SUCCEEDED(CreateErrorInfo(&create))) {
    create->SetGUID(IID__PELMXML);
    create->SetSource(const_cast<LPOLESTR>(kProgId));
    create->SetDescription(
        const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(outcome.description.c_str())));
    IErrorInfo* error = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error)))) {
      // SetErrorInfo takes its own reference, so the local one is released afterwards.
      SetErrorInfo(0, error);
      error->Release();
    }
    create->Release();
  }
  return outcome.status;
}

HRESULT ReportThroughExcepInfo(const detail::Outcome& outcome, EXCEPINFO* info) {
  // A caller that passes no exception record still learns that the call raised one; the error
  // object then carries the description.
  if (info == nullptr) {
    ReportThroughErrorObject(outcome);
    return DISP_E_EXCEPTION;
  }
  *info = EXCEPINFO{};
  // No exception may cross the COM boundary. When memory runs out, a string stays null and the
  // caller still gets the status in scode.
  try {
    info->bstrSource = ToBstr(reinterpret_cast<const char16_t*>(kProgId));
    info->bstrDescription = ToBstr(outcome.description);
  } catch (...) {
  }
  info->scode = outcome.status;
  return DISP_E_EXCEPTION;
}

}  // namespace pelm::com
