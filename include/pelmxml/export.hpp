#pragma once

// Shared builds export only the public API; everything else stays hidden.
#if defined(PELMXML_SHARED)
#if defined(_WIN32)
#if defined(PELMXML_BUILDING)
#define PELMXML_API __declspec(dllexport)
#else
#define PELMXML_API __declspec(dllimport)
#endif
#else
#define PELMXML_API __attribute__((visibility("default")))
#endif
#else
#define PELMXML_API
#endif
