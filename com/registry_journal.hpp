#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace pelm::com {

// Writes string values below one root key and keeps what it changed, so that a registration
// that fails half-way can be taken back: the keys it created go, the values it replaced come
// back. Unless committed, it takes everything back when it goes out of scope.
class RegistryJournal {
 public:
  // `view` is the registry view of every key opened below `root`.
  RegistryJournal(HKEY root, REGSAM view) : root_(root), view_(view) {}
  RegistryJournal(const RegistryJournal&) = delete;
  RegistryJournal& operator=(const RegistryJournal&) = delete;
  ~RegistryJournal() {
    if (!committed_) RollBack();
  }

  // Sets a string value, an empty name being the key's default value, creating the key and
  // any missing key above it.
  HRESULT Set(const std::wstring& key, const std::wstring& name, const std::wstring& value);
  void Commit() noexcept { committed_ = true; }

 private:
  struct Replaced {
    std::wstring key;
    std::wstring name;
    bool existed;
    DWORD type;
    std::vector<BYTE> data;
  };

  LONG CreateKey(const std::wstring& key, HKEY* handle, bool* created);
  void RollBack() noexcept;

  HKEY root_;
  REGSAM view_;
  bool committed_ = false;
  std::vector<std::wstring> created_;
  std::vector<Replaced> replaced_;
};

}  // namespace pelm::com
