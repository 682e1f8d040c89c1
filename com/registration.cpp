// Self-registration, machine-wide (DllRegisterServer, or DllInstall without a command line) or
// for the current user only (DllInstall with "user", as `regsvr32 /n /i:user` calls it). Both
// write the same keys, below the machine's or the user's Software\Classes, and write them
// directly, so that each stays apart from the other: through the classes root, values land in
// the user's keys wherever those exist, and under Wine 8 the platform's registration of a type
// library for one user still writes to the machine's keys.

#include "module.hpp"
#include "pelmxml_h.h"
#include "registry_journal.hpp"

#include <olectl.h>

#include <string>
#include <vector>

namespace pelm::com {
namespace {

// Every key is opened in the 64-bit view and named where it is stored: the 32-bit server's
// class then goes below Wow6432Node on a 64-bit system, as the 32-bit view would put it.
constexpr REGSAM kView = KEY_WOW64_64KEY;
constexpr const wchar_t* kClasses = L"Software\\Classes\\";
constexpr const wchar_t* kWow64 = L"Wow6432Node\\";
// The universal marshaller, which marshals the dual interface from its type library.
constexpr const wchar_t* kProxyStub = L"{00020424-0000-0000-C000-000000000046}";
constexpr const wchar_t* kLibraryVersion = L"9.0";

std::wstring Text(REFGUID id) {
  wchar_t text[39] = {};
  StringFromGUID2(id, text, 39);
  return text;
}

bool SystemIs64Bit() {
  if (sizeof(void*) == 8) return true;
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// Where the classes of a bitness are stored below a classes root.
std::wstring ViewPrefix(bool is64Bit) { return is64Bit || !SystemIs64Bit() ? L"" : kWow64; }

// The views that the platform's type library registration writes: the interface and the
// library are entered in both on a 64-bit system.
std::vector<std::wstring> BothViewPrefixes() {
  if (SystemIs64Bit()) return {L"", kWow64};
  return {L""};
}

constexpr bool kIs64Bit = sizeof(void*) == 8;
const wchar_t* LibraryKind(bool is64Bit) { return is64Bit ? L"win64" : L"win32"; }

std::wstring ClassKey(bool is64Bit) {
  return kClasses + ViewPrefix(is64Bit) + L"CLSID\\" + Text(CLSID_PELMXML);
}
std::wstring ProgIdKey() { return kClasses + std::wstring(kProgId); }
std::wstring LibraryKey(const std::wstring& view) {
  return kClasses + view + L"TypeLib\\" + Text(LIBID_PELMXML_Project);
}
std::wstring InterfaceKey(const std::wstring& view) {
  return kClasses + view + L"Interface\\" + Text(IID__PELMXML);
}

struct Library {
  std::wstring helpString;
  std::wstring interfaceName;
  WORD flags = 0;
};

// What the library entries tell of the type library, read from the resource; a server whose
// type library does not load is not registered.
HRESULT ReadLibrary(const std::wstring& path, Library* out) {
  ITypeLib* library = nullptr;
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
  if (FAILED(hr)) return hr;
  BSTR help = nullptr;
  hr = library->GetDocumentation(-1, nullptr, &help, nullptr, nullptr);
  if (SUCCEEDED(hr)) {
    out->helpString = help != nullptr ? help : L"";
    SysFreeString(help);
    TLIBATTR* attributes = nullptr;
    hr = library->GetLibAttr(&attributes);
    if (SUCCEEDED(hr)) {
      out->flags = attributes->wLibFlags;
      library->ReleaseTLibAttr(attributes);
    }
  }
  ITypeInfo* info = nullptr;
  if (SUCCEEDED(hr)) hr = library->GetTypeInfoOfGuid(IID__PELMXML, &info);
  if (SUCCEEDED(hr)) {
    BSTR name = nullptr;
    hr = info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    if (SUCCEEDED(hr)) out->interfaceName = name != nullptr ? name : L"";
    SysFreeString(name);
    info->Release();
  }
  library->Release();
  return hr;
}

struct Entry {
  std::wstring key;
  std::wstring name;
  std::wstring value;
};

// The keys of this bitness's server below the root. Wine's marshaller looks the library of an
// interface up under the neutral locale only, so the library is entered there as well as under
// its own locale: without it, no call from another apartment could be marshalled.
std::vector<Entry> Entries(const std::wstring& path, const Library& library) {
  const std::wstring classKey = ClassKey(kIs64Bit);
  const std::wstring classId = Text(CLSID_PELMXML);
  const std::wstring libraryId = Text(LIBID_PELMXML_Project);
  std::vector<Entry> entries = {
      {classKey, L"", L"PELMXML"},
      {classKey + L"\\InprocServer32", L"", path},
      {classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {classKey + L"\\ProgID", L"", kProgId},
      {classKey + L"\\VersionIndependentProgID", L"", kProgId},
      {classKey + L"\\TypeLib", L"", libraryId},
      {ProgIdKey(), L"", L"PELMXML"},
      {ProgIdKey() + L"\\CLSID", L"", classId},
  };
  const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
  for (const std::wstring& view : BothViewPrefixes()) {
    const std::wstring version = LibraryKey(view) + L"\\" + kLibraryVersion;
    const std::wstring interfaceKey = InterfaceKey(view);
    entries.insert(entries.end(), {
                                      {version, L"", library.helpString},
                                      {version + L"\\FLAGS", L"", std::to_wstring(library.flags)},
                                      {version + L"\\HELPDIR", L"", folder},
                                      {version + L"\\409\\" + LibraryKind(kIs64Bit), L"", path},
                                      {version + L"\\0\\" + LibraryKind(kIs64Bit), L"", path},
                                      {interfaceKey, L"", library.interfaceName},
                                      {interfaceKey + L"\\ProxyStubClsid", L"", kProxyStub},
                                      {interfaceKey + L"\\ProxyStubClsid32", L"", kProxyStub},
                                      {interfaceKey + L"\\TypeLib", L"", libraryId},
                                      {interfaceKey + L"\\TypeLib", L"Version", kLibraryVersion},
                                  });
  }
  return entries;
}

HRESULT Register(HKEY root) {
  const std::wstring path = ModulePath();
  if (path.empty()) return SELFREG_E_CLASS;
  Library library;
  if (FAILED(ReadLibrary(path, &library))) return SELFREG_E_TYPELIB;
  RegistryJournal journal(root, kView);
  for (const Entry& entry : Entries(path, library)) {
    const HRESULT hr = journal.Set(entry.key, entry.name, entry.value);
    if (FAILED(hr)) return hr;
  }
  journal.Commit();
  return S_OK;
}

bool KeyExists(HKEY root, const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | kView, &handle) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(handle);
  return true;
}

// Removing a key that is already gone succeeds, so that unregistering can be repeated.
HRESULT RemoveTree(HKEY root, const std::wstring& key) {
  HKEY handle = nullptr;
  LONG status = RegOpenKeyExW(root, key.c_str(), 0, DELETE | KEY_ALL_ACCESS | kView, &handle);
  if (status == ERROR_FILE_NOT_FOUND) return S_OK;
  if (status == ERROR_SUCCESS) {
    status = RegDeleteTreeW(handle, nullptr);
    RegCloseKey(handle);
  }
  if (status == ERROR_SUCCESS) status = RegDeleteKeyExW(root, key.c_str(), kView, 0);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK
                                                                   : HRESULT_FROM_WIN32(status);
}

bool KeyIsEmpty(HKEY root, const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | kView, &handle) != ERROR_SUCCESS) {
    return false;
  }
  DWORD subkeys = 0;
  DWORD values = 0;
  const LONG status = RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &subkeys, nullptr,
                                       nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(handle);
  return status == ERROR_SUCCESS && subkeys == 0 && values == 0;
}

// The keys above a removed one that it leaves empty were made for this registration (a user's
// Software\Classes may not exist before the first one); they go up to, not including, Software.
void RemoveEmptyParents(HKEY root, std::wstring key) {
  for (std::size_t cut = key.rfind(L'\\'); cut != std::wstring::npos; cut = key.rfind(L'\\')) {
    key.resize(cut);
    if (key.find(L'\\') == std::wstring::npos || !KeyIsEmpty(root, key)) return;
    RegDeleteKeyExW(root, key.c_str(), kView, 0);
  }
}

// The ProgID, the library's key and the interface's keys are shared by both bitnesses; while the
// other one is registered below this root, only this bitness's library entries go.
HRESULT Unregister(HKEY root) {
  std::vector<std::wstring> removed = {ClassKey(kIs64Bit)};
  const bool otherRegistered =
      SystemIs64Bit() && KeyExists(root, ClassKey(!kIs64Bit) + L"\\InprocServer32");
  for (const std::wstring& view : BothViewPrefixes()) {
    const std::wstring version = LibraryKey(view) + L"\\" + kLibraryVersion;
    if (otherRegistered) {
      removed.push_back(version + L"\\409\\" + LibraryKind(kIs64Bit));
      removed.push_back(version + L"\\0\\" + LibraryKind(kIs64Bit));
    } else {
      removed.push_back(LibraryKey(view));
      removed.push_back(InterfaceKey(view));
    }
  }
  if (!otherRegistered) removed.push_back(ProgIdKey());
  HRESULT result = S_OK;
  for (const std::wstring& key : removed) {
    const HRESULT hr = RemoveTree(root, key);
    if (SUCCEEDED(result)) result = hr;
    RemoveEmptyParents(root, key);
  }
  return result;
}

// The root of a DllInstall command line: "user" for the current user, none for the machine.
HRESULT RootOf(PCWSTR commandLine, HKEY* root) {
  if (commandLine == nullptr || *commandLine == L'\0') {
    *root = HKEY_LOCAL_MACHINE;
  } else if (lstrcmpiW(commandLine, L"user") == 0) {
    *root = HKEY_CURRENT_USER;
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

}  // namespace
}  // namespace pelm::com

STDAPI DllRegisterServer() {
  try {
    return pelm::com::Register(HKEY_LOCAL_MACHINE);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

STDAPI DllUnregisterServer() {
  try {
    return pelm::com::Unregister(HKEY_LOCAL_MACHINE);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

STDAPI DllInstall(BOOL install, PCWSTR commandLine) {
  try {
    HKEY root = nullptr;
    const HRESULT hr = pelm::com::RootOf(commandLine, &root);
    if (FAILED(hr)) return hr;
    return install ? pelm::com::Register(root) : pelm::com::Unregister(root);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}
