# Included by tests/CMakeLists.txt in the Windows cross builds, before any
# test program is defined: googletest built with the same toolchain, and
# every test program run under Wine.

# Debian ships googletest as sources; build them for the target.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(QUORBEL_WINE_SCRIPTS ${PROJECT_SOURCE_DIR}/scripts/wine)
# Everything Wine keeps for one ctest run: the prefix, the Xvfb display.
set(QUORBEL_WINE_STATE ${CMAKE_BINARY_DIR}/wine-state)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(QUORBEL_WINE_BITS 32)
else()
  set(QUORBEL_WINE_BITS 64)
endif()

# Test programs named in add_test() start through this script.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORBEL_WINE_SCRIPTS}/run.sh ${QUORBEL_WINE_STATE})

# What a script returns for a test that cannot run on this machine.
set(QUORBEL_SKIP_CODE 77)

# A test that runs under Wine: needs the run's prefix, and reports SKIPPED
# where Wine cannot start programs of this build.
function(quorbel_wine_test_properties name)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine_prefix
    SKIP_RETURN_CODE ${QUORBEL_SKIP_CODE}
    ${ARGN})
endfunction()

# A whole googletest program as one ctest test: starting Wine once per case
# would cost more than the cases themselves.
function(quorbel_add_wine_gtest target)
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  quorbel_wine_test_properties(${target} TIMEOUT 300)
endfunction()
