// Runs a command while a volatile key of the given name exists below HKEY_LOCAL_MACHINE (in the
// 64-bit view): no lasting key can be made below a volatile one, so a registration fails where
// it reaches that key, half-way. Exits with the command's exit status.
//
//   volatile_key.exe KEY PROGRAM [ARGUMENTS...]

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fputws(L"usage: volatile_key KEY PROGRAM [ARGUMENTS...]\n", stderr);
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
  RegCloseKey(key);
  std::wstring command;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) command += L' ';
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
    std::fwprintf(stderr, L"volatile_key: cannot run %ls\n", argv[2]);
  }
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, argv[1], KEY_WOW64_64KEY, 0);
  return static_cast<int>(status);
}
