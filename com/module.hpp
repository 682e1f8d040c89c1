#pragma once

#include <windows.h>

#include <string>

namespace pelm::com {

// The name under which script hosts create the class and which error reports name as source.
inline constexpr const wchar_t* kProgId = L"PELMXML_Project.PELMXML";
inline constexpr const wchar_t* kVersionedProgId = L"PELMXML_Project.PELMXML.1";

std::wstring ModulePath();

// Live objects and server locks: the library may unload when both are zero.
void ObjectCreated() noexcept;
void ObjectDestroyed() noexcept;
void LockServer(bool lock) noexcept;

}  // namespace pelm::com
