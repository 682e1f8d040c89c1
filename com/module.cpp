/*
 * Keeps the library's handle and the two counts that decide whether it may be unloaded, and
 * exports the entry points through which COM loads it, gets the class factory and asks about
 * unloading.
 */
#include "module.hpp"

#include "class_factory.hpp"
#include "pelmxml_h.h"

namespace pelm::com {
namespace {

HINSTANCE module = nullptr;
LONG objects = 0;
LONG locks = 0;

}  // namespace

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means the path was cut off, so the buffer doubles, from
    // 260 to 520 characters at first, and the call is repeated. A shorter length excludes the
    // terminator.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void ObjectCreated() noexcept { InterlockedIncrement(&objects); }
void ObjectDestroyed() noexcept { InterlockedDecrement(&objects); }
void LockServer(bool lock) noexcept {
  if (lock) {
    InterlockedIncrement(&locks);
  } else {
    InterlockedDecrement(&locks);
  }
}

}  // namespace pelm::com

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    pelm::com::module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_PELMXML)) return CLASS_E_CLASSNOTAVAILABLE;
  return pelm::com::TheClassFactory().QueryInterface(iid, out);
}

STDAPI DllCanUnloadNow() {
  return pelm::com::objects == 0 && pelm::com::locks == 0 ? S_OK : S_FALSE;
}
