# Cross build of the Windows in-process automation server for 32-bit hosts.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(PELMXML_MINGW_TRIPLET i686-w64-mingw32)
# Exceptions on this target unwind by DWARF tables; in a DLL they are not found for code that
# the optimiser moved into cold sections, and a failure caught inside the server would end the
# host process instead.
set(CMAKE_CXX_FLAGS_INIT -fno-reorder-blocks-and-partition)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
