#pragma once

#include "component/dispatch.hpp"

#include <windows.h>

#include <oaidl.h>

namespace pelm::com {

// A failed call on the method table: the error object carries the description, the status is
// the call's result.
HRESULT ReportThroughErrorObject(const detail::Outcome& outcome);

// A failed operation through IDispatch: an exception of the invocation, also for a caller that
// passes no exception record.
HRESULT ReportThroughExcepInfo(const detail::Outcome& outcome, EXCEPINFO* info);

}  // namespace pelm::com
