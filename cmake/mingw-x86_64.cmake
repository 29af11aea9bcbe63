# 64-bit Windows: the same sources, testable under Wine on kernels that run
# no 32-bit code.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUORBEL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
