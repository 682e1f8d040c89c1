/*
 * Writes registry strings while logging enough to undo them. Each Set first opens or creates the
 * key path, noting new levels in created_, then saves the value it is about to overwrite in
 * replaced_, and only then writes. RollBack replays both logs backwards and empties them; it
 * reports no failures, since it runs from the destructor.
 */
#include "registry_journal.hpp"

namespace pelm::com {

// One level at a time, so that every key that did not exist is known.
LONG RegistryJournal::CreateKey(const std::wstring& key, HKEY* handle, bool* created) {
  *handle = nullptr;
  *created = false;
  // For A\B\C with only A present, the passes open A, create A\B, then create A\B\C; the last has
  // end == npos, so substr takes the whole key.
  for (std::size_t end = key.find(L'\\');; end = key.find(L'\\', end + 1)) {
    const std::wstring level = key.substr(0, end);
    DWORD disposition = 0;
    HKEY opened = nullptr;
    const LONG status =
        RegCreateKeyExW(root_, level.c_str(), 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE | view_, nullptr, &opened, &disposition);
    if (status != ERROR_SUCCESS) return status;
    if (disposition == REG_CREATED_NEW_KEY) {
      created_.push_back(level);
      *created = true;
    }
    if (end == std::wstring::npos) {
      *handle = opened;
      return ERROR_SUCCESS;
    }
    RegCloseKey(opened);
  }
}

HRESULT RegistryJournal::Set(const std::wstring& key, const std::wstring& name,
                             const std::wstring& value) {
  HKEY handle = nullptr;
  bool created = false;
  LONG status = CreateKey(key, &handle, &created);
  if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  // If any level was new, the last key is new too and holds no old value; deleting the key undoes
  // the write.
  if (!created) {
    Replaced old{key, name, false, REG_NONE, {}};
    DWORD size = 0;
    // The first query only asks for the size, the second fetches the data.
    if (RegQueryValueExW(handle, name.c_str(), nullptr, &old.type, nullptr, &size) ==
        ERROR_SUCCESS) {
      old.data.resize(size);
      old.existed = RegQueryValueExW(handle, name.c_str(), nullptr, &old.type, old.data.data(),
                                     &size) == ERROR_SUCCESS;
      old.data.resize(size);
    }
    replaced_.push_back(std::move(old));
  }
  // The stored size is in bytes and includes the terminating null: "9.0" takes 8.
  status =
      RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return HRESULT_FROM_WIN32(status);
}

// Newest first: a value set twice gets its first old value back, and a created key has lost
// every key below it, all created later, before it goes itself.
void RegistryJournal::RollBack() noexcept {
  for (auto old = replaced_.rbegin(); old != replaced_.rend(); ++old) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root_, old->key.c_str(), 0, KEY_SET_VALUE | view_, &handle) !=
        ERROR_SUCCESS) {
      continue;
    }
    if (old->existed) {
      RegSetValueExW(handle, old->name.c_str(), 0, old->type, old->data.data(),
                     static_cast<DWORD>(old->data.size()));
    } else {
      RegDeleteValueW(handle, old->name.c_str());
    }
    RegCloseKey(handle);
  }
  for (auto key = created_.rbegin(); key != created_.rend(); ++key) {
    // A key that has since gained a foreign subkey stays, because this call refuses keys with
    // subkeys.
    RegDeleteKeyExW(root_, key->c_str(), view_, 0);
  }
  replaced_.clear();
  created_.clear();
}

}  // namespace pelm::com
