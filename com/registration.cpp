// Self-registration: the class with its ProgIDs and apartment threading, and the type library
// from the resource, which registers the interface as well.

#include "module.hpp"
#include "pelmxml_h.h"

#include <olectl.h>

#include <string>

namespace pelm::com {
namespace {

constexpr SYSKIND kSysKind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
// The registry view of the server of the other bitness.
constexpr REGSAM kOtherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
constexpr WORD kLibraryMajor = 9;
constexpr WORD kLibraryMinor = 0;
constexpr LCID kLibraryLocale = 0x0409;

std::wstring Text(REFGUID id) {
  wchar_t text[39] = {};
  StringFromGUID2(id, text, 39);
  return text;
}

std::wstring ClassKey() { return L"CLSID\\" + Text(CLSID_PELMXML); }

HRESULT SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, &handle, nullptr);
  if (status == ERROR_SUCCESS) {
    status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
  }
  return HRESULT_FROM_WIN32(status);
}

// Removing a key that is already gone succeeds, so that unregistering can be repeated.
HRESULT RemoveKey(const std::wstring& key) {
  const LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return S_OK;
  return HRESULT_FROM_WIN32(status);
}

bool KeyExists(HKEY root, const std::wstring& key, REGSAM view = 0) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(handle);
  return true;
}

// Whether the server of the other bitness is registered, machine-wide or for this user. The
// classes root does not tell the views apart, the two roots behind it do.
bool OtherBitnessRegistered() {
  const std::wstring key = L"Software\\Classes\\" + ClassKey() + L"\\InprocServer32";
  return KeyExists(HKEY_LOCAL_MACHINE, key, kOtherView) ||
         KeyExists(HKEY_CURRENT_USER, key, kOtherView);
}

HRESULT WriteClassEntries(const std::wstring& path) {
  const std::wstring classKey = ClassKey();
  const std::wstring classId = Text(CLSID_PELMXML);
  const struct {
    std::wstring key;
    const wchar_t* name;
    std::wstring value;
  } entries[] = {
      {classKey, nullptr, L"PELMXML"},
      {classKey + L"\\InprocServer32", nullptr, path},
      {classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {classKey + L"\\ProgID", nullptr, kProgId},
      {classKey + L"\\VersionIndependentProgID", nullptr, kProgId},
      {classKey + L"\\TypeLib", nullptr, Text(LIBID_PELMXML_Project)},
      {kProgId, nullptr, L"PELMXML"},
      {std::wstring(kProgId) + L"\\CLSID", nullptr, classId},
  };
  for (const auto& entry : entries) {
    const HRESULT hr = SetValue(entry.key, entry.name, entry.value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The key of a bitness's library entry for a locale, "409" or "0".
std::wstring LibraryEntryKey(const wchar_t* locale, SYSKIND kind = kSysKind) {
  return L"TypeLib\\" + Text(LIBID_PELMXML_Project) + L"\\9.0\\" + locale + L"\\" +
         (kind == SYS_WIN64 ? L"win64" : L"win32");
}

// Wine's marshaller looks the library of an interface up under the neutral locale only, so the
// library is entered there as well as under its own locale: without it, no call from another
// apartment could be marshalled.
HRESULT RegisterLibrary(const std::wstring& path) {
  ITypeLib* library = nullptr;
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
  if (FAILED(hr)) return hr;
  hr = RegisterTypeLib(library, const_cast<OLECHAR*>(path.c_str()), nullptr);
  library->Release();
  if (FAILED(hr)) return hr;
  return SetValue(LibraryEntryKey(L"0"), nullptr, path);
}

// The library's key is shared by both bitnesses; only this bitness's entries are removed, the
// neutral one first, so that the platform removes the version's key once no entry is left. The
// platform's unregistration also removes the interface's entries, which the other bitness's
// server still needs to marshal its calls: while that one is registered, only this bitness's
// entry goes.
HRESULT UnregisterLibrary() {
  HRESULT hr = RemoveKey(LibraryEntryKey(L"0"));
  const std::wstring neutral = L"TypeLib\\" + Text(LIBID_PELMXML_Project) + L"\\9.0\\0";
  if (SUCCEEDED(hr) && !KeyExists(HKEY_CLASSES_ROOT, neutral + L"\\win32") &&
      !KeyExists(HKEY_CLASSES_ROOT, neutral + L"\\win64")) {
    hr = RemoveKey(neutral);
  }
  if (FAILED(hr) || !KeyExists(HKEY_CLASSES_ROOT, LibraryEntryKey(L"409"))) return hr;
  const SYSKIND other = kSysKind == SYS_WIN64 ? SYS_WIN32 : SYS_WIN64;
  if (KeyExists(HKEY_CLASSES_ROOT, LibraryEntryKey(L"409", other))) {
    return RemoveKey(LibraryEntryKey(L"409"));
  }
  return UnRegisterTypeLib(LIBID_PELMXML_Project, kLibraryMajor, kLibraryMinor, kLibraryLocale,
                           kSysKind);
}

}  // namespace
}  // namespace pelm::com

STDAPI DllRegisterServer() {
  try {
    const std::wstring path = pelm::com::ModulePath();
    if (path.empty()) return SELFREG_E_CLASS;
    if (FAILED(pelm::com::WriteClassEntries(path))) return SELFREG_E_CLASS;
    const HRESULT hr = pelm::com::RegisterLibrary(path);
    return FAILED(hr) ? SELFREG_E_TYPELIB : S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

STDAPI DllUnregisterServer() {
  try {
    using namespace pelm::com;
    HRESULT hr = UnregisterLibrary();
    const HRESULT removed = RemoveKey(ClassKey());
    if (SUCCEEDED(hr)) hr = removed;
    // Both bitnesses share the ProgID key; it stays while the other one is registered.
    if (!OtherBitnessRegistered()) {
      const HRESULT progId = RemoveKey(kProgId);
      if (SUCCEEDED(hr)) hr = progId;
    }
    return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}
