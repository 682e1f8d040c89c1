// A compiled client of the automation server: it creates the class through COM, checks the type
// library against the dispatch table, runs the typical exchange through the method table with
// typed arguments and through IDispatch, and checks the error reports and the unload rules.
// Arguments: the Windows path of the server DLL that this client's bitness must load, and
// optionally that of the other bitness's server, registered beside it.

#include "component/dispatch.hpp"
#include "pelmxml_h.h"

#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The counters have no lock, so code that calls Check on a second thread must run while this one
// waits, as wmain does.
int passed = 0;
int failed = 0;

// A failed check is counted and printed but does not end the run. A step that depends on the
// checked value runs all the same unless it tests that value itself.
void Check(bool ok, const std::string& label) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s\n", label.c_str());
  }
}

// An HRESULT is signed; the cast gives the usual eight digits, such as 8002000B for
// DISP_E_BADINDEX.
std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(hr));
  return text;
}

// Makes text printable for the labels: a character outside ASCII becomes "?", and a null pointer
// gives an empty string.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(*text < 128 ? char(*text) : '?');
  return out;
}

// A BSTR owned by the test.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const wchar_t* text) : value_(SysAllocString(text)) {}
  ~Bstr() { SysFreeString(value_); }
  // A copy would free the same string twice.
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  // For parameters that are only written: frees the old string first, so one Bstr can take the
  // results of several calls. Passing an input this way would hand over null instead of the text;
  // InOut is for those.
  BSTR* operator&() {
    SysFreeString(value_);
    value_ = nullptr;
    return &value_;
  }
  // For parameters that are read and may be replaced: the current string stays in place, and
  // whatever the call leaves there is freed by the destructor.
  BSTR* InOut() { return &value_; }
  // Takes the length from the BSTR itself, so embedded nulls survive. A null BSTR reads as empty
  // text.
  std::wstring str() const { return value_ ? std::wstring(value_, SysStringLen(value_)) : L""; }

 private:
  BSTR value_ = nullptr;
};

// Builds a one-dimensional string array whose first line has the index `lower`. The caller
// destroys it.
SAFEARRAY* Lines(std::initializer_list<const wchar_t*> lines, LONG lower = 1) {
  SAFEARRAYBOUND bound{static_cast<ULONG>(lines.size()), lower};
  SAFEARRAY* array = SafeArrayCreate(VT_BSTR, 1, &bound);
  LONG index = lower;
  for (const wchar_t* line : lines) {
    BSTR text = SysAllocString(line);
    // The array stores its own copy of the string, so the local one is freed right after.
    SafeArrayPutElement(array, &index, text);
    SysFreeString(text);
    ++index;
  }
  return array;
}

// The description and source of the error object the last failed call left behind, which the
// object says it supports for the interface called.
void CheckErrorObject(IUnknown* object, const wchar_t* description, const std::string& label,
                      REFIID called = IID__PELMXML) {
  ISupportErrorInfo* support = nullptr;
  Check(SUCCEEDED(
            object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))) &&
            support->InterfaceSupportsErrorInfo(called) == S_OK,
        label + ": ISupportErrorInfo");
  if (support) support->Release();
  IErrorInfo* error = nullptr;
  // GetErrorInfo hands over the thread's error object and clears it. This check must therefore
  // follow the failed call directly, and works once for each failure.
  Check(GetErrorInfo(0, &error) == S_OK && error != nullptr, label + ": error object");
  if (error == nullptr) return;
  Bstr text;
  Bstr source;
  error->GetDescription(&text);
  error->GetSource(&source);
  GUID guid{};
  error->GetGUID(&guid);
  // Compares only the beginning, so a caller may give the general message and leave out details
  // that follow it.
  Check(text.str().rfind(description, 0) == 0,
        label + ": description " + Narrow(text.str().c_str()));
  Check(source.str() == L"PELMXML_Project.PELMXML", label + ": source");
  // The error names the server's own interface even when the failing call came through IDispatch
  // and `called` is IID_IDispatch.
  Check(IsEqualGUID(guid, IID__PELMXML), label + ": interface");
  error->Release();
}

// The type library as registered describes exactly the operations of the dispatch table.
void CheckTypeLibrary() {
  ITypeLib* library = nullptr;
  // Looks the library up in the registry, so the server must be registered before the client runs.
  HRESULT hr = LoadRegTypeLib(LIBID_PELMXML_Project, 9, 0, 0x0409, &library);
  Check(SUCCEEDED(hr), "registered type library loads: " + Hex(hr));
  if (FAILED(hr)) return;
  TLIBATTR* libraryAttributes = nullptr;
  library->GetLibAttr(&libraryAttributes);
  Check(libraryAttributes->lcid == 0x0409 && libraryAttributes->wMajorVerNum == 9 &&
            libraryAttributes->wMinorVerNum == 0,
        "library version 9.0, locale 0x0409");
  library->ReleaseTLibAttr(libraryAttributes);
  Bstr name;
  Bstr help;
  // Index -1 asks for the documentation of the library itself instead of one of its types.
  library->GetDocumentation(-1, &name, &help, nullptr, nullptr);
  Check(name.str() == L"PELMXML_Project" && help.str() == L"PELM XML Library",
        "library name and help");

  ITypeInfo* coclass = nullptr;
  Check(SUCCEEDED(library->GetTypeInfoOfGuid(CLSID_PELMXML, &coclass)), "coclass");
  TYPEATTR* classAttributes = nullptr;
  coclass->GetTypeAttr(&classAttributes);
  INT implFlags = 0;
  coclass->GetImplTypeFlags(0, &implFlags);
  // The flags are compared for equality, so a source or restricted flag beside the default one
  // would fail too.
  Check(classAttributes->cImplTypes == 1 && (classAttributes->wTypeFlags & TYPEFLAG_FCANCREATE) &&
            implFlags == IMPLTYPEFLAG_FDEFAULT,
        "creatable, one default interface, no events");
  coclass->ReleaseTypeAttr(classAttributes);
  coclass->Release();

  ITypeInfo* dispatch = nullptr;
  // For a dual interface the library gives the dispatch view under this IID; the view with the
  // method table is reached from it below.
  library->GetTypeInfoOfGuid(IID__PELMXML, &dispatch);
  TYPEATTR* attributes = nullptr;
  dispatch->GetTypeAttr(&attributes);
  const WORD wanted =
      TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE;
  Check(attributes->typekind == TKIND_DISPATCH && (attributes->wTypeFlags & wanted) == wanted,
        "dispatch interface flags " + Hex(attributes->wTypeFlags));
  dispatch->ReleaseTypeAttr(attributes);
  // The method-table half of the dual interface.
  HREFTYPE vtableRef = 0;
  ITypeInfo* vtable = nullptr;
  // Index -1 is the special value by which a dual interface's dispatch view leads to its
  // method-table view.
  dispatch->GetRefTypeOfImplType(-1, &vtableRef);
  dispatch->GetRefTypeInfo(vtableRef, &vtable);
  dispatch->Release();
  // Everything below dereferences vtable, so the function ends here after giving back the library.
  if (vtable == nullptr) {
    Check(false, "method-table type info");
    library->Release();
    return;
  }
  vtable->GetTypeAttr(&attributes);
  // Counts only the interface's own functions; those inherited from IUnknown and IDispatch are not
  // among them.
  Check(attributes->typekind == TKIND_INTERFACE && attributes->cFuncs == 13, "13 functions");
  Check((attributes->wTypeFlags & (wanted | TYPEFLAG_FOLEAUTOMATION)) ==
            (wanted | TYPEFLAG_FOLEAUTOMATION),
        "method-table interface flags " + Hex(attributes->wTypeFlags));
  vtable->ReleaseTypeAttr(attributes);

  // The same i indexes the library's functions and kOperations and gives the method-table slot, so
  // the order of the table is part of what is checked.
  for (UINT i = 0; i < pelm::detail::kOperations.size(); ++i) {
    const auto& operation = pelm::detail::kOperations[i];
    const std::string label = std::string(operation.name);
    FUNCDESC* function = nullptr;
    if (FAILED(vtable->GetFuncDesc(i, &function))) {
      Check(false, label + ": no function");
      continue;
    }
    Bstr functionName;
    vtable->GetDocumentation(function->memid, &functionName, nullptr, nullptr, nullptr);
    Check(Narrow(functionName.str().c_str()) == operation.name, label + ": name in order");
    Check(function->memid == operation.dispid, label + ": dispatch id");
    // Three IUnknown and four IDispatch methods come first. The first operation is therefore in
    // slot 7, at byte 56 with 8-byte pointers and at byte 28 with 4-byte ones.
    Check(function->oVft == static_cast<SHORT>((7 + i) * sizeof(void*)), label + ": slot");
    // The library lists the result as one more parameter at the end: three parameters and a result
    // make four.
    const bool hasResult = operation.result != pelm::detail::ResultType::None;
    Check(function->cParams == static_cast<SHORT>(operation.parameterCount + (hasResult ? 1 : 0)),
          label + ": parameter count");
    // The second bound keeps the loop inside the library's own list when the two counts differ;
    // that mismatch has been reported above.
    for (std::size_t p = 0; p < operation.parameterCount && p < UINT(function->cParams); ++p) {
      const ELEMDESC& element = function->lprgelemdescParam[p];
      const USHORT flags = element.paramdesc.wParamFlags;
      Check((flags & PARAMFLAG_FIN) && (flags & PARAMFLAG_FOUT) && element.tdesc.vt == VT_PTR,
            label + ": parameter " + std::to_string(p) + " in, out, by reference");
      // The parameter is a pointer, so its type is one level down. For an array the element type
      // is another level down, and both are joined into one value, such as VT_ARRAY | VT_BSTR.
      VARTYPE target = element.tdesc.lptdesc->vt;
      if (target == VT_SAFEARRAY) target = VT_ARRAY | element.tdesc.lptdesc->lptdesc->vt;
      // Stays VT_EMPTY for a parameter type without a case, so that such a type fails the check
      // instead of passing unseen.
      VARTYPE expected = VT_EMPTY;
      switch (operation.parameters()[p].type) {
        case pelm::detail::ParamType::Text:
          expected = VT_BSTR;
          break;
        case pelm::detail::ParamType::Int32:
          expected = VT_I4;
          break;
        case pelm::detail::ParamType::Int16:
          expected = VT_I2;
          break;
        case pelm::detail::ParamType::Strings:
          expected = VT_ARRAY | VT_BSTR;
          break;
        case pelm::detail::ParamType::Optional:
          expected = VT_VARIANT;
          break;
      }
      Check(target == expected, label + ": parameter " + std::to_string(p) + " type");
      // Compared both ways: an optional parameter must carry the flag, and any other must not.
      Check(((flags & PARAMFLAG_FOPT) != 0) ==
                (operation.parameters()[p].type == pelm::detail::ParamType::Optional),
            label + ": parameter " + std::to_string(p) + " optional");
    }
    if (hasResult && function->cParams > 0) {
      const ELEMDESC& last = function->lprgelemdescParam[function->cParams - 1];
      // Result types without a case of their own are expected as a variant.
      VARTYPE expected = VT_VARIANT;
      switch (operation.result) {
        case pelm::detail::ResultType::Text:
          expected = VT_BSTR;
          break;
        case pelm::detail::ResultType::Int32:
          expected = VT_I4;
          break;
        case pelm::detail::ResultType::Int16:
          expected = VT_I2;
          break;
        default:
          break;
      }
      Check((last.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) && last.tdesc.vt == VT_PTR &&
                last.tdesc.lptdesc->vt == expected,
            label + ": result");
    }
    vtable->ReleaseFuncDesc(function);
  }
  vtable->Release();
  library->Release();
}

// The server this process loaded is the one of its own bitness, and the registry view of that
// bitness names it.
void CheckServerModule(const std::wstring& expected, const wchar_t* beside) {
  // Finds the DLL only if it is already loaded, so an object must have been created before this
  // runs.
  HMODULE server = GetModuleHandleW(L"pelmxml.dll");
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(server, path, MAX_PATH);
  // The null test is needed because a null handle makes GetModuleFileNameW return the path of this
  // program. Case is ignored, as in Windows paths.
  Check(server != nullptr && _wcsicmp(path, expected.c_str()) == 0,
        "loaded server " + Narrow(path));

  // The text form of a GUID has 38 characters with its braces, and one more ends the string.
  wchar_t clsid[39] = {};
  StringFromGUID2(CLSID_PELMXML, clsid, 39);
  const std::wstring key =
      std::wstring(L"Software\\Classes\\CLSID\\") + clsid + L"\\InprocServer32";
  // Naming the view explicitly lets either build read both: a 64-bit client finds its own entry
  // with KEY_WOW64_64KEY and the other with KEY_WOW64_32KEY, whatever view it would get by
  // default.
  const REGSAM own = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
  const REGSAM other = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
  // Returns the key's default value, or empty text when the key or the value is missing, which
  // then equals no server path.
  auto registered = [&](REGSAM view) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, &handle) !=
        ERROR_SUCCESS) {
      return std::wstring();
    }
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof value;
    const LONG status =
        RegGetValueW(handle, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, value, &size);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS ? std::wstring(value) : std::wstring();
  };
  Check(_wcsicmp(registered(own).c_str(), expected.c_str()) == 0,
        "registered in this bitness's view: " + Narrow(registered(own).c_str()));
  // Holds when the other view has no entry as well as when it names another file. Only with a
  // second argument must it name a certain one.
  Check(_wcsicmp(registered(other).c_str(), expected.c_str()) != 0, "not in the other view");
  if (beside != nullptr) {
    Check(_wcsicmp(registered(other).c_str(), beside) == 0,
          "the other bitness's server in the other view: " + Narrow(registered(other).c_str()));
  }
}

// The registration entries beside the server path, and the version resource of the DLL.
void CheckRegistrationAndVersion(const std::wstring& server) {
  wchar_t clsid[39] = {};
  StringFromGUID2(CLSID_PELMXML, clsid, 39);
  // Reads a string value from the classes root; a null name means the key's default value, and a
  // missing key or value gives empty text.
  auto value = [](const std::wstring& key, const wchar_t* name) {
    wchar_t text[MAX_PATH] = {};
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS) {
      return std::wstring();
    }
    return std::wstring(text);
  };
  const std::wstring classKey = std::wstring(L"CLSID\\") + clsid;
  Check(value(classKey + L"\\InprocServer32", L"ThreadingModel") == L"Apartment",
        "apartment threading model");
  Check(value(classKey + L"\\ProgID", nullptr) == L"PELMXML_Project.PELMXML" &&
            value(classKey + L"\\VersionIndependentProgID", nullptr) == L"PELMXML_Project.PELMXML",
        "ProgIDs of the class");
  Check(value(L"PELMXML_Project.PELMXML\\CLSID", nullptr) == clsid, "the ProgID names the class");

  const DWORD size = GetFileVersionInfoSizeW(server.c_str(), nullptr);
  std::vector<BYTE> data(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  void* selfRegister = nullptr;
  // Each step runs only if the one before it succeeded, and a size of 0 means there is no version
  // resource. `fixed` points into `data`, so it is valid only while that buffer lives.
  const bool read = size > 0 && GetFileVersionInfoW(server.c_str(), 0, size, data.data()) &&
                    VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
  // The high word holds the major and the low word the minor number, so 0x00010000 is 1.0.
  Check(read && fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0,
        "file version 1.0");
  // Only the presence of the entry counts; its text is not looked at.
  Check(read && VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\OLESelfRegister",
                               &selfRegister, &length),
        "marked self-registering");
}

using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();

// The lookup adds no reference to the DLL, so the pointer holds only while COM keeps the server
// loaded. wmain asks for it after creating an object and uses it last before CoUninitialize.
CanUnloadNow UnloadQuery() {
  return reinterpret_cast<CanUnloadNow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"pelmxml.dll"), "DllCanUnloadNow")));
}

void TypicalExchangeThroughTheMethodTable(_PELMXML* xml) {
  Check(xml->ClearKeywordTable() == S_OK, "ClearKeywordTable");
  {
    // This value fills the [ID=] placeholder of the Query element in the template below; it shows
    // up as ID="Q1" in the third message line.
    Bstr key(L"Query.ID");
    Bstr value(L"Q1");
    Check(xml->SetKeywordValue(key.InOut(), value.InOut()) == S_OK, "SetKeywordValue");
  }
  Bstr action(L"");
  // The BODY line is a placeholder that the second Build replaces by name, so this call must come
  // first.
  SAFEARRAY* envelope = Lines({L"<JMF [TimeStamp=]>", L"  <Query [ID=]>", L"BODY", L"</JMF>"});
  Check(xml->Build(action.InOut(), &envelope, nullptr) == S_OK, "Build, optional left out");
  SafeArrayDestroy(envelope);
  Bstr body(L"BODY");
  // The lower bound is 0 here, but the template is read from index 1 on, so the element at index 0
  // must not appear in the message.
  SAFEARRAY* bodyLines = Lines({L"unread", L"  <Item/>"}, 0);
  VARIANT retain;
  VariantInit(&retain);
  V_VT(&retain) = VT_BOOL;
  V_BOOL(&retain) = VARIANT_TRUE;
  // With the format retained, "  <Item/>" keeps its two leading blanks, while the Query line of
  // the first Build loses them.
  Check(xml->Build(body.InOut(), &bodyLines, &retain) == S_OK, "Build BODY, format retained");
  SafeArrayDestroy(bodyLines);

  SHORT count = 0;
  // The declaration, JMF, Query, the Item that took the place of BODY, and the closing JMF.
  Check(xml->MessageLineCount(&count) == S_OK && count == 5,
        "five lines, got " + std::to_string(count));
  const wchar_t* expected[] = {L"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n", nullptr,
                               L"<Query ID=\"Q1\">\r\n", L"  <Item/>\r\n", L"</JMF>\r\n"};
  for (SHORT n = 1; n <= count; ++n) {
    Bstr line;
    Check(xml->MessageLine(&n, &line) == S_OK, "MessageLine");
    if (expected[n - 1] != nullptr) {
      Check(line.str() == expected[n - 1],
            "line " + std::to_string(n) + ": " + Narrow(line.str().c_str()));
    }
  }

  Check(xml->ClearInput() == S_OK, "ClearInput");
  for (const wchar_t* text : {L"<JMF>", L"<Query Type=\"Status\">",
                              L"<Param Name=\"A\" Value=\"1\"/>", L"</Query>", L"</JMF>"}) {
    Bstr line(text);
    VARIANT result;
    // Starts as a number, so finding VT_EMPTY afterwards proves that the call wrote the result.
    V_VT(&result) = VT_I4;
    Check(xml->AddInput(line.InOut(), &result) == S_OK && V_VT(&result) == VT_EMPTY,
          "AddInput gives an empty variant");
  }
  Check(xml->Parse() == S_OK, "Parse");

  LONG begin = 0;
  LONG end = 0;
  SHORT nth = 1;
  Bstr element(L"*Query");
  Bstr attribute(L"Type");
  // Starts at a value that is no node, so the expected 2 can only come from the call.
  LONG node = -1;
  Check(xml->GetNodePointer(&begin, &end, &nth, element.InOut(), attribute.InOut(), nullptr,
                            &node) == S_OK &&
            node == 2,
        "GetNodePointer");
  Check(element.str() == L"*Query" && begin == 0 && end == 0 && nth == 1, "arguments unchanged");
  LONG nodeBeg = 0;
  LONG nodeEnd = 0;
  // Query is node 2 and its range ends at 3, the Param inside it, not at the closing tag behind
  // that.
  Check(xml->GetNodeBegEnd(&node, &nodeBeg, &nodeEnd) == S_OK && nodeBeg == 2 && nodeEnd == 3,
        "GetNodeBegEnd writes both outputs");
  Bstr param(L"*Param");
  Bstr value(L"Value");
  // The default is a number although the result is text. The first NodeValue finds the attribute
  // and ignores it; the second looks for an attribute that Param lacks and returns it as "7".
  VARIANT fallback;
  VariantInit(&fallback);
  V_VT(&fallback) = VT_I4;
  V_I4(&fallback) = 7;
  Bstr found;
  Check(xml->NodeValue(&nodeBeg, &nodeEnd, &nth, param.InOut(), value.InOut(), &fallback, &found) ==
                S_OK &&
            found.str() == L"1",
        "NodeValue");
  Bstr size(L"Size");
  Check(xml->NodeValue(&nodeBeg, &nodeEnd, &nth, param.InOut(), size.InOut(), &fallback, &found) ==
                S_OK &&
            found.str() == L"7",
        "NodeValue default");
  V_VT(&fallback) = VT_R4;
  // 0.1F widened to a double is about 0.10000000149, so the text "0.1" shows that the value was
  // converted as a single.
  V_R4(&fallback) = 0.1F;
  Check(xml->NodeValue(&nodeBeg, &nodeEnd, &nth, param.InOut(), size.InOut(), &fallback, &found) ==
                S_OK &&
            found.str() == L"0.1",
        "a single's default keeps its own digits");
  Bstr none(L"");
  Check(xml->AttributeNames(&begin, &end, &nth, param.InOut(), none.InOut(), &found) == S_OK &&
            found.str() == L"Name|Value",
        "AttributeNames");
}

void FailuresThroughTheMethodTable(_PELMXML* xml) {
  // Nothing has been parsed in this object, so node 4 does not exist. The two outputs start with
  // different values, which shows how far the call got: the first becomes 4, the second keeps its
  // 9.
  LONG current = 4;
  LONG nodeBeg = 0;
  LONG nodeEnd = 9;
  HRESULT hr = xml->GetNodeBegEnd(&current, &nodeBeg, &nodeEnd);
  Check(hr == DISP_E_BADINDEX, "GetNodeBegEnd before Parse: " + Hex(hr));
  Check(nodeBeg == 4 && nodeEnd == 9, "nNodeBeg set before the failure");
  CheckErrorObject(xml, L"Subscript out of range", "GetNodeBegEnd");

  Bstr action(L"");
  // What is null is the array, not the reference to it: the method still gets a valid address.
  SAFEARRAY* none = nullptr;
  Check(xml->Build(action.InOut(), &none, nullptr) == DISP_E_BADINDEX, "Build with a null array");
  // Starts at -1, so 0 shows that the call wrote it. The null array fails before any output,
  // whereas the two-dimensional one below fails after the declaration line.
  SHORT count = -1;
  Check(xml->MessageLineCount(&count) == S_OK && count == 0, "nothing changed by a null array");

  // Each bound gives the number of elements and then the lower index: 2 by 3 elements, both from
  // 0.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 0}};
  SAFEARRAY* square = SafeArrayCreate(VT_BSTR, 2, bounds);
  Check(xml->Build(action.InOut(), &square, nullptr) == DISP_E_BADINDEX,
        "Build with two dimensions");
  SafeArrayDestroy(square);
  Check(xml->MessageLineCount(&count) == S_OK && count == 1, "declaration line written first");

  // Bounds whose upper end the platform reports wrapped round 32 bits: the template has the
  // upper bound it reports and no readable line 1, whatever the array holds.
  struct {
    const char* label;
    std::vector<SAFEARRAYBOUND> bounds;
    HRESULT status;
  } const wrapped[] = {
      {"two dimensions up to the top of the range", {{1, 2147483647}, {0, 0}}, DISP_E_BADINDEX},
      {"no elements from the bottom of the range", {{0, -2147483647 - 1}}, DISP_E_BADINDEX},
      {"elements past the top of the range", {{2, 2147483647}}, S_OK},
  };
  for (const auto& row : wrapped) {
    SAFEARRAY* array = SafeArrayCreate(VT_BSTR, static_cast<UINT>(row.bounds.size()),
                                       const_cast<SAFEARRAYBOUND*>(row.bounds.data()));
    hr = xml->Build(action.InOut(), &array, nullptr);
    SafeArrayDestroy(array);
    Check(hr == row.status, std::string(row.label) + ": " + Hex(hr));
    Check(xml->MessageLineCount(&count) == S_OK && count == 1,
          std::string(row.label) + ": the declaration line alone");
  }

  SHORT line = 1;
  Bstr text;
  Check(xml->MessageLine(&line, &text) == S_OK && text.str().rfind(L"<?xml", 0) == 0,
        "usable after failures");
}

// Calls an operation by its dispatch id with positional arguments only. The vector must hold them
// last first, as DISPPARAMS wants them. The caller keeps ownership of the arguments, the result
// and the strings of the exception record.
HRESULT Call(IDispatch* object, DISPID id, std::vector<VARIANT>& arguments, VARIANT* result,
             EXCEPINFO* exception = nullptr, UINT* badArgument = nullptr) {
  DISPPARAMS parameters{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, result,
                        exception, badArgument);
}

// The variant owns a new string, so it must be cleared after use; dropping it from a vector does
// not free it.
VARIANT Text(const wchar_t* text) {
  VARIANT value;
  V_VT(&value) = VT_BSTR;
  V_BSTR(&value) = SysAllocString(text);
  return value;
}

VARIANT Long(LONG number) {
  VARIANT value;
  V_VT(&value) = VT_I4;
  V_I4(&value) = number;
  return value;
}

// Frees what the arguments own. For an argument passed by reference VariantClear only resets the
// variant, so the variable behind it stays as it is.
void Clear(std::vector<VARIANT>& arguments) {
  for (VARIANT& argument : arguments) VariantClear(&argument);
  arguments.clear();
}

void ThroughIDispatch(IDispatch* xml) {
  UINT infoCount = 0;
  ITypeInfo* info = nullptr;
  TYPEATTR* attributes = nullptr;
  Check(xml->GetTypeInfoCount(&infoCount) == S_OK && infoCount == 1 &&
            xml->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info) == S_OK &&
            SUCCEEDED(info->GetTypeAttr(&attributes)) &&
            IsEqualGUID(attributes->guid, IID__PELMXML),
        "type information of the interface");
  // The attributes belong to the type information and must be given back before it is released.
  if (attributes != nullptr) info->ReleaseTypeAttr(attributes);
  if (info != nullptr) info->Release();

  DISPID id = 0;
  // The lookup takes an array of non-const names but only reads them, so the literal can be passed
  // with a cast.
  LPOLESTR name = const_cast<LPOLESTR>(L"messagelinecount");
  Check(
      xml->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id) == S_OK && id == 0x6003000C,
      "GetIDsOfNames ignores case");
  name = const_cast<LPOLESTR>(L"NoSuchOperation");
  Check(xml->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id) == DISP_E_UNKNOWNNAME,
        "unknown name");

  std::vector<VARIANT> arguments;
  VARIANT result;
  VariantInit(&result);
  Check(Call(xml, 0x6003000C, arguments, &result) == S_OK && V_VT(&result) == VT_I2 &&
            V_I2(&result) == 0,
        "MessageLineCount through Invoke");

  // The outputs go back into variables passed by reference, also when the call fails.
  VARIANT nodeBeg;
  // Holds the text "9" at first, so the call has to convert an input and then put a number back in
  // its place.
  VARIANT nodeEnd;
  VariantInit(&nodeBeg);
  V_VT(&nodeEnd) = VT_BSTR;
  V_BSTR(&nodeEnd) = SysAllocString(L"9");
  VARIANT byRefBeg;
  VARIANT byRefEnd;
  V_VT(&byRefBeg) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&byRefBeg) = &nodeBeg;
  V_VT(&byRefEnd) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&byRefEnd) = &nodeEnd;
  // Last argument first: the end, the beginning, then node 3, which does not exist because nothing
  // has been parsed.
  arguments = {byRefEnd, byRefBeg, Long(3)};
  EXCEPINFO exception{};
  HRESULT hr = Call(xml, 0x6003000A, arguments, nullptr, &exception);
  // Invoke itself reports only that there was an exception; the operation's own status is in the
  // record's scode.
  Check(hr == DISP_E_EXCEPTION, "a failed operation is an exception: " + Hex(hr));
  Check(exception.scode == DISP_E_BADINDEX, "exception status");
  Check(exception.bstrDescription &&
            std::wstring(exception.bstrDescription).rfind(L"Subscript out of range", 0) == 0,
        "exception description");
  Check(exception.bstrSource && std::wstring(exception.bstrSource) == L"PELMXML_Project.PELMXML",
        "exception source");
  // The strings of a filled record belong to the caller. Freeing a null one does nothing.
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrHelpFile);
  Check(V_VT(&nodeBeg) == VT_I4 && V_I4(&nodeBeg) == 3, "nNodeBeg written back");
  Check(V_VT(&nodeEnd) == VT_I4 && V_I4(&nodeEnd) == 9, "nNodeEnd keeps its value, as a number");
  // Without an exception record the call still raises one; the error object describes it.
  hr = Call(xml, 0x6003000A, arguments, nullptr);
  Check(hr == DISP_E_EXCEPTION, "a failed operation without a record is an exception: " + Hex(hr));
  CheckErrorObject(xml, L"Subscript out of range", "Invoke without an exception record",
                   IID_IDispatch);
  // Clearing the two references leaves nodeBeg and nodeEnd alone; by now both hold plain numbers,
  // so nothing is left to free.
  arguments.pop_back();
  Clear(arguments);

  // A typed by-reference argument and a value too many.
  LONG line = 1;
  VARIANT byRefLine;
  V_VT(&byRefLine) = VT_BYREF | VT_I4;
  V_I4REF(&byRefLine) = &line;
  arguments = {byRefLine};
  Check(Call(xml, 0x6003000D, arguments, &result) == S_OK && V_VT(&result) == VT_BSTR &&
            SysStringLen(V_BSTR(&result)) == 0,
        "MessageLine with a typed reference");
  VariantClear(&result);
  arguments = {Long(1), Long(1)};
  Check(Call(xml, 0x6003000D, arguments, &result) == DISP_E_BADPARAMCOUNT, "too many arguments");
  arguments.clear();
  Check(Call(xml, 0x6003000D, arguments, &result) == DISP_E_BADPARAMCOUNT, "too few arguments");

  // Starts at 99, so that the index 0 is known to be written by the call.
  UINT bad = 99;
  arguments = {Text(L"one")};
  Check(Call(xml, 0x6003000D, arguments, &result, &exception, &bad) == DISP_E_TYPEMISMATCH &&
            bad == 0,
        "an argument that cannot be bound is named");
  CheckErrorObject(xml, L"Type mismatch: argument nLine: text is not a number",
                   "an argument that cannot be bound", IID_IDispatch);
  Clear(arguments);
  // An output variable of another type than the output's would lose it: the call is refused.
  SHORT shortEnd = 5;
  VARIANT byRefShort;
  V_VT(&byRefShort) = VT_BYREF | VT_I2;
  V_I2REF(&byRefShort) = &shortEnd;
  // The short variable is the last parameter but has index 0, since the arguments run backwards;
  // that is the index expected in `bad`. The 5 left in it shows that nothing was written.
  arguments = {byRefShort, Long(0), Long(1)};
  bad = 99;
  hr = Call(xml, 0x6003000A, arguments, nullptr, &exception, &bad);
  Check(hr == DISP_E_TYPEMISMATCH && bad == 0 && shortEnd == 5,
        "an output variable of another type: " + Hex(hr));
  // Plain clear is enough here: numbers and references own nothing.
  arguments.clear();
  Check(Call(xml, 0x60030006, arguments, &result) == DISP_E_MEMBERNOTFOUND, "unknown dispatch id");

  // A left-out trailing optional argument: fewer arguments.
  arguments = {Text(L"<JMF><Param Name=\"A\"/></JMF>")};
  Check(Call(xml, 0x60030000, arguments, &result) == S_OK && V_VT(&result) == VT_EMPTY, "AddInput");
  Clear(arguments);
  Check(Call(xml, 0x6003000F, arguments, nullptr) == S_OK, "Parse");
  // In the order of the method these are begin 0, end 0, the first match, "*Param" and "Size". The
  // sixth, the default, is simply not there, and the result for the missing attribute is empty
  // text.
  arguments = {Text(L"Size"), Text(L"*Param"), Long(1), Long(0), Long(0)};
  Check(Call(xml, 0x6003000E, arguments, &result) == S_OK && V_VT(&result) == VT_BSTR &&
            SysStringLen(V_BSTR(&result)) == 0,
        "NodeValue with the default left out");
  VariantClear(&result);
  Clear(arguments);
}

// The lines built after the declaration line, without their line ends, joined by "|".
std::wstring Built(_PELMXML* xml) {
  SHORT count = 0;
  xml->MessageLineCount(&count);
  std::wstring text;
  for (SHORT n = 2; n <= count; ++n) {
    Bstr line;
    xml->MessageLine(&n, &line);
    if (n > 2) text += L"|";
    // The last two characters are the carriage return and line feed.
    text += line.str().substr(0, line.str().size() - 2);
  }
  return text;
}

// An array of this type as the platform's own conversions and script hosts make it: `features`
// alone say what the elements are when the array records no type, as for a script host's
// dynamic arrays.
SAFEARRAY* Described(USHORT features, ULONG elementSize, ULONG count, LONG lower) {
  SAFEARRAY* array = nullptr;
  // The plain descriptor call records no element type, unlike SafeArrayCreate. Element size and
  // bounds must be filled in before the data is allocated, because they determine how much memory
  // is needed.
  SafeArrayAllocDescriptor(1, &array);
  array->fFeatures = features;
  array->cbElements = elementSize;
  array->rgsabound[0] = {count, lower};
  SafeArrayAllocData(array);
  return array;
}

// Every shape in which an array may come, through IDispatch and the method table: the element
// type from the array's record, its features or the variant's own type, and elements of any type
// with text.
void ArrayShapes(_PELMXML* xml, IDispatch* dispatch) {
  Bstr action(L"");
  // Builds from a variant through IDispatch; the action "" clears the output first.
  const auto build = [&](VARIANT& array, const std::string& label) {
    // The variant is copied flat and shares the caller's array. Only the text argument is cleared
    // afterwards; clearing the first as well would destroy an array that the caller still uses.
    std::vector<VARIANT> arguments = {array, Text(L"")};
    const HRESULT hr = Call(dispatch, 0x60030002, arguments, nullptr);
    VariantClear(&arguments[1]);
    Check(hr == S_OK, label + ": " + Hex(hr));
    return Built(xml);
  };

  SAFEARRAY* dynamic = Described(FADF_VARIANT, sizeof(VARIANT), 3, 0);
  VARTYPE recorded = VT_EMPTY;
  // Checks the premise of the next cases: if the platform did record a type, they would not test
  // the path by features.
  Check(FAILED(SafeArrayGetVartype(dynamic, &recorded)), "a dynamic array records no type");
  const wchar_t* lines[] = {L"unread", L"<a/>", L"<b/>"};
  for (LONG i = 0; i < 3; ++i) {
    VARIANT line = Text(lines[i]);
    // The array takes a copy of the variant and of its string, so the local one is cleared.
    SafeArrayPutElement(dynamic, &i, &line);
    VariantClear(&line);
  }
  VARIANT value;
  V_VT(&value) = VT_ARRAY | VT_VARIANT;
  V_ARRAY(&value) = dynamic;
  Check(build(value, "dynamic array") == L"<a/>|<b/>", "dynamic array's lines");
  // Both kinds of reference lead to the same array, which is still owned by `dynamic` and
  // destroyed once, after the last of these cases.
  VARIANT byReference;
  V_VT(&byReference) = VT_BYREF | VT_ARRAY | VT_VARIANT;
  V_ARRAYREF(&byReference) = &dynamic;
  Check(build(byReference, "by reference") == L"<a/>|<b/>", "lines by reference");
  VARIANT inVariant;
  V_VT(&inVariant) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&inVariant) = &value;
  Check(build(inVariant, "by reference to a variant") == L"<a/>|<b/>",
        "lines by reference to a variant");
  Check(xml->Build(action.InOut(), &dynamic, nullptr) == S_OK && Built(xml) == L"<a/>|<b/>",
        "dynamic array through the method table, which declares strings");
  SafeArrayDestroy(dynamic);

  SAFEARRAY* strings = Described(FADF_BSTR, sizeof(BSTR), 2, 1);
  // The strings go straight into the data without a copy. The array owns them from here on, and
  // its string feature makes SafeArrayDestroy free them.
  static_cast<BSTR*>(strings->pvData)[0] = SysAllocString(L"<a/>");
  static_cast<BSTR*>(strings->pvData)[1] = SysAllocString(L"<b/>");
  V_VT(&value) = VT_ARRAY | VT_BSTR;
  V_ARRAY(&value) = strings;
  Check(build(value, "strings known by their features") == L"<a/>|<b/>", "strings' lines");
  SafeArrayDestroy(strings);

  // No record and no features: the variant's own type says what the elements are.
  SAFEARRAY* bare = Described(0, sizeof(BSTR), 2, 1);
  BSTR bareLines[] = {SysAllocString(L"<a/>"), SysAllocString(L"<b/>")};
  std::memcpy(bare->pvData, bareLines, sizeof bareLines);
  V_VT(&value) = VT_ARRAY | VT_BSTR;
  V_ARRAY(&value) = bare;
  Check(build(value, "strings known by the variant's type") == L"<a/>|<b/>", "bare lines");
  // An element size that is not the type's: nothing is read.
  bare->cbElements = 3;
  std::vector<VARIANT> arguments = {value, Text(L"")};
  // Refused while the arguments are bound, so Invoke returns the mismatch itself and not an
  // exception.
  Check(Call(dispatch, 0x60030002, arguments, nullptr) == DISP_E_TYPEMISMATCH,
        "elements of another size than their type's");
  VariantClear(&arguments[1]);
  // The true size is put back before the array is destroyed.
  bare->cbElements = sizeof(BSTR);
  for (BSTR line : bareLines) SysFreeString(line);
  SafeArrayDestroy(bare);

  // Typed arrays: each element becomes text as a variant of its type does.
  SAFEARRAYBOUND two{2, 1};
  struct {
    VARTYPE type;
    // The two elements as bytes in memory, lowest byte first: 0x10, 0x27 is 0x2710, or 10000. A
    // currency value counts ten-thousandths, so 0x98, 0x3A is 15000 and reads as 1.5. The first
    // VT_I8 value is 2 to the power 53 plus 1.
    std::vector<unsigned char> data;
    const wchar_t* text;
  } typed[] = {
      {VT_I4, {7, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}, L"7|-2"},
      {VT_I2, {0x10, 0x27, 0xFF, 0xFF}, L"10000|-1"},
      {VT_UI1, {200, 0}, L"200|0"},
      {VT_BOOL, {0xFF, 0xFF, 0, 0}, L"True|False"},
      // All the digits, which a double does not hold.
      {VT_I8,
       {1, 0, 0, 0, 0, 0, 0x20, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       L"9007199254740993|-1"},
      {VT_UI8,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x80, 0xC6, 0xA4, 0x7E, 0x8D, 3, 0},
       L"18446744073709551615|1000000000000000"},
      {VT_CY,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x98, 0x3A, 0, 0, 0, 0, 0, 0},
       L"922337203685477.5807|1.5"},
  };
  for (const auto& row : typed) {
    SAFEARRAY* array = SafeArrayCreate(row.type, 1, &two);
    std::memcpy(array->pvData, row.data.data(), row.data.size());
    V_VT(&value) = static_cast<VARTYPE>(VT_ARRAY | row.type);
    V_ARRAY(&value) = array;
    const std::wstring text = build(value, "typed array " + std::to_string(row.type));
    Check(text == row.text,
          "typed array " + std::to_string(row.type) + ": " + Narrow(text.c_str()));
    SafeArrayDestroy(array);
  }
  SAFEARRAY* numbers = SafeArrayCreate(VT_R8, 1, &two);
  static_cast<double*>(numbers->pvData)[0] = -2.5;
  static_cast<double*>(numbers->pvData)[1] = 0.1;
  V_VT(&value) = VT_ARRAY | VT_R8;
  V_ARRAY(&value) = numbers;
  Check(build(value, "doubles") == L"-2.5|0.1", "doubles' shortest text");
  SafeArrayDestroy(numbers);
  SAFEARRAY* dates = SafeArrayCreate(VT_DATE, 1, &two);
  // The fields are year, month, day of the week, day, hour, minute, second and millisecond, so
  // this is 2 January 2024, 12:30:05. The midnight below shows that a zero time is still written
  // out.
  SYSTEMTIME noon{2024, 1, 0, 2, 12, 30, 5, 0};
  SystemTimeToVariantTime(&noon, &static_cast<DATE*>(dates->pvData)[0]);
  SYSTEMTIME midnight{1999, 12, 0, 31, 0, 0, 0, 0};
  SystemTimeToVariantTime(&midnight, &static_cast<DATE*>(dates->pvData)[1]);
  V_VT(&value) = VT_ARRAY | VT_DATE;
  V_ARRAY(&value) = dates;
  Check(build(value, "dates") == L"2024-01-02 12:30:05|1999-12-31 00:00:00", "dates' text");
  SafeArrayDestroy(dates);

  // Objects have no text: a type mismatch whose description names the element's own index.
  SAFEARRAY* objects = SafeArrayCreate(VT_UNKNOWN, 1, &two);
  // Only the second element, index 2, holds an object; the first stays null. The error names
  // element 1, so a null object has no text either. The extra reference is the one that destroying
  // the array gives back.
  static_cast<IUnknown**>(objects->pvData)[1] = xml;
  xml->AddRef();
  V_VT(&value) = VT_ARRAY | VT_UNKNOWN;
  V_ARRAY(&value) = objects;
  arguments = {value, Text(L"")};
  EXCEPINFO exception{};
  Check(Call(dispatch, 0x60030002, arguments, nullptr, &exception) == DISP_E_EXCEPTION &&
            exception.scode == DISP_E_TYPEMISMATCH,
        "an array of objects fails as a type mismatch");
  Check(exception.bstrDescription != nullptr &&
            std::wstring(exception.bstrDescription) ==
                L"Type mismatch: argument Template: element 1 of the array has no text",
        "the description names the first element");
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  VariantClear(&arguments[1]);
  // The method table returns the operation's status directly, where Invoke wrapped it in an
  // exception.
  Check(xml->Build(action.InOut(), &objects, nullptr) == DISP_E_TYPEMISMATCH,
        "and through the method table");
  CheckErrorObject(xml, L"Type mismatch: argument Template: element 1 of the array has no text",
                   "array of objects");
  SafeArrayDestroy(objects);
}

// A thread of the multithreaded apartment calls an object of this thread's apartment through a
// proxy: every argument, output and status crosses the apartments.
DWORD WINAPI FromTheMultithreadedApartment(void* stream) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  _PELMXML* xml = nullptr;
  // Takes over the stream that wmain filled and releases it, so neither side frees it again.
  HRESULT hr = CoGetInterfaceAndReleaseStream(static_cast<IStream*>(stream), IID__PELMXML,
                                              reinterpret_cast<void**>(&xml));
  Check(SUCCEEDED(hr), "unmarshalled in another apartment: " + Hex(hr));
  if (SUCCEEDED(hr)) {
    // The proxy answers for this interface itself, which tells it from a direct pointer to the
    // object.
    IClientSecurity* proxy = nullptr;
    Check(SUCCEEDED(xml->QueryInterface(IID_IClientSecurity, reinterpret_cast<void**>(&proxy))),
          "reached through a proxy");
    if (proxy != nullptr) proxy->Release();

    Bstr action(L"");
    SAFEARRAY* lines = Lines({L"  <Query/>"});
    // A reference cannot be null across apartments: the optional argument is left out by the
    // marker of a missing argument.
    VARIANT missing;
    V_VT(&missing) = VT_ERROR;
    V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
    hr = xml->Build(action.InOut(), &lines, &missing);
    Check(hr == S_OK, "Build through the proxy: " + Hex(hr));
    SafeArrayDestroy(lines);
    SHORT count = 0;
    SHORT line = 2;
    Bstr text;
    Check(xml->MessageLineCount(&count) == S_OK && count == 2 &&
              xml->MessageLine(&line, &text) == S_OK && text.str() == L"<Query/>\r\n",
          "message read through the proxy");

    for (const wchar_t* input : {L"<JMF>", L"<Query/>", L"</JMF>"}) {
      Bstr data(input);
      VARIANT result;
      VariantInit(&result);
      xml->AddInput(data.InOut(), &result);
    }
    Check(xml->Parse() == S_OK, "Parse through the proxy");
    LONG node = 1;
    LONG nodeBeg = 0;
    LONG nodeEnd = 0;
    Check(xml->GetNodeBegEnd(&node, &nodeBeg, &nodeEnd) == S_OK && nodeBeg == 1 && nodeEnd == 2,
          "outputs back through the proxy: " + std::to_string(nodeBeg) + " to " +
              std::to_string(nodeEnd));
    // Only two nodes were parsed, so 9 is out of range and the failure has to come back across the
    // apartments.
    node = 9;
    hr = xml->GetNodeBegEnd(&node, &nodeBeg, &nodeEnd);
    Check(hr == DISP_E_BADINDEX, "failure status through the proxy: " + Hex(hr));
    // The proxy must be released before this thread leaves COM.
    xml->Release();
  }
  CoUninitialize();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 3) {
    std::printf(
        "usage: client <server dll> [<server dll of the other bitness>]\n0 passed, 1 failed\n");
    return 1;
  }
  // The server's threading model is Apartment, so in a single-threaded apartment the object is
  // created here and called directly, with no proxy between.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  CheckTypeLibrary();

  _PELMXML* xml = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_PELMXML, nullptr, CLSCTX_INPROC_SERVER, IID__PELMXML,
                                reinterpret_cast<void**>(&xml));
  Check(SUCCEEDED(hr), "CoCreateInstance: " + Hex(hr));
  if (SUCCEEDED(hr)) {
    // Must follow the creation, because that is what loads the DLL that is looked up by name.
    CheckServerModule(argv[1], argc == 3 ? argv[2] : nullptr);
    CheckRegistrationAndVersion(argv[1]);
    const CanUnloadNow canUnload = UnloadQuery();
    Check(canUnload != nullptr && canUnload() == S_FALSE, "no unloading while an object lives");

    // A second object takes the failing calls. It ends with one message line while the first keeps
    // its five, which the count below confirms.
    _PELMXML* other = nullptr;
    CoCreateInstance(CLSID_PELMXML, nullptr, CLSCTX_INPROC_SERVER, IID__PELMXML,
                     reinterpret_cast<void**>(&other));
    TypicalExchangeThroughTheMethodTable(xml);
    FailuresThroughTheMethodTable(other);
    SHORT count = 0;
    xml->MessageLineCount(&count);
    Check(count == 5, "objects keep separate state");
    other->Release();

    IDispatch* dispatch = nullptr;
    xml->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    // ThroughIDispatch expects an object without message lines or parsed nodes, so it gets a new
    // one.
    IDispatch* fresh = nullptr;
    CoCreateInstance(CLSID_PELMXML, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                     reinterpret_cast<void**>(&fresh));
    ThroughIDispatch(fresh);
    // Both pointers must belong to one object: the arrays go in through IDispatch, and the lines
    // are read back through the method table.
    ArrayShapes(xml, dispatch);
    fresh->Release();
    dispatch->Release();
    // Two of the three remaining references are gone, but xml still holds its object.
    Check(canUnload() == S_FALSE, "still an object");
    xml->Release();
    Check(canUnload() == S_OK, "unloadable once every object is released");

    IClassFactory* factory = nullptr;
    CoGetClassObject(CLSID_PELMXML, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                     reinterpret_cast<void**>(&factory));
    factory->LockServer(TRUE);
    Check(canUnload() == S_FALSE, "not while the server is locked");
    factory->LockServer(FALSE);
    // The factory is still held here, so a reference to it alone does not keep the server loaded;
    // only objects and locks do.
    Check(canUnload() == S_OK, "unloadable after the lock");
    // Any non-null outer object will do, since the request has to be refused whoever the outer is.
    IUnknown* outer = factory;
    IUnknown* aggregated = nullptr;
    Check(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&aggregated)) ==
              CLASS_E_NOAGGREGATION,
          "no aggregation");
    factory->Release();
  }
  // The object stays in this apartment and serves the other thread's calls while this one waits.
  _PELMXML* served = nullptr;
  IStream* stream = nullptr;
  hr = CoCreateInstance(CLSID_PELMXML, nullptr, CLSCTX_INPROC_SERVER, IID__PELMXML,
                        reinterpret_cast<void**>(&served));
  // Runs on the thread that owns the object. The stream carries the reference to the other thread,
  // which must not use the pointer itself.
  if (SUCCEEDED(hr)) hr = CoMarshalInterThreadInterfaceInStream(IID__PELMXML, served, &stream);
  Check(SUCCEEDED(hr), "marshalled for another apartment: " + Hex(hr));
  if (SUCCEEDED(hr)) {
    HANDLE thread = CreateThread(nullptr, 0, FromTheMultithreadedApartment, stream, 0, nullptr);
    DWORD index = 0;
    // The wait must be one that lets COM calls in: the object lives in this apartment, and a plain
    // wait would block the other thread's calls until the minute is over.
    Check(thread != nullptr && CoWaitForMultipleHandles(0, 60000, 1, &thread, &index) == S_OK,
          "the other apartment's calls end");
    if (thread != nullptr) CloseHandle(thread);
    SHORT count = 0;
    // The declaration and the one Query line, built by the other thread in this very object.
    Check(served->MessageLineCount(&count) == S_OK && count == 2,
          "the other apartment's calls changed this object");
  }
  // Stands outside the success branch, so the object is also released when marshalling failed, and
  // before COM is closed.
  if (served != nullptr) served->Release();
  CoUninitialize();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
