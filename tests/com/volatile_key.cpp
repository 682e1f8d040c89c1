// Runs a command while a volatile key of the given name exists below HKEY_LOCAL_MACHINE (in the
// 64-bit view), its default value being VALUE: no lasting key can be made below a volatile one,
// so a registration fails where it reaches that key, half-way. Exits with the command's exit
// status, or with 99 when the command left the key's value changed.
//
//   volatile_key.exe KEY VALUE PROGRAM [ARGUMENTS...]

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kValueChanged = 99;

std::wstring DefaultValue(HKEY key) {
  wchar_t value[256] = {};
  DWORD size = sizeof value - sizeof(wchar_t);
  if (RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) !=
      ERROR_SUCCESS) {
    return L"(none)";
  }
  return value;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fputws(L"usage: volatile_key KEY VALUE PROGRAM [ARGUMENTS...]\n", stderr);
    return 2;
  }
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, argv[1], 0, nullptr, REG_OPTION_VOLATILE,
                      KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key,
                      &disposition) != ERROR_SUCCESS ||
      disposition != REG_CREATED_NEW_KEY) {
    std::fwprintf(stderr, L"volatile_key: cannot create %ls as a new key\n", argv[1]);
    if (key != nullptr) RegCloseKey(key);
    return 2;
  }
  const std::wstring value = argv[2];
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  std::wstring command;
  for (int i = 3; i < argc; ++i) {
    if (i > 3) command += L' ';
    command += L'"' + std::wstring(argv[i]) + L'"';
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  DWORD status = 2;
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    std::fwprintf(stderr, L"volatile_key: cannot run %ls\n", argv[3]);
  }
  const std::wstring left = DefaultValue(key);
  RegCloseKey(key);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, argv[1], KEY_WOW64_64KEY, 0);
  if (left != value) {
    std::fwprintf(stderr, L"volatile_key: the value of %ls is %ls, not %ls\n", argv[1],
                  left.c_str(), value.c_str());
    return kValueChanged;
  }
  return static_cast<int>(status);
}
