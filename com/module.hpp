#pragma once

#include <windows.h>

#include <string>

namespace pelm::com {

// The name under which script hosts create the class and which error reports name as source;
// the class has one version, so it is its version-independent name too.
inline constexpr const wchar_t* kProgId = L"PELMXML_Project.PELMXML";

std::wstring ModulePath();

// Live objects and server locks: the library may unload when both are zero.
void ObjectCreated() noexcept;
void ObjectDestroyed() noexcept;
void LockServer(bool lock) noexcept;

}  // namespace pelm::com
