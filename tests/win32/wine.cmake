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

# Where the kernel runs no 32-bit code, the 32-bit tests run in a virtual
# machine instead (scripts/win32-vm): the win32_vm test boots it once, runs
# them all there and leaves each one's status and output here, and each test
# then reports its own result.
set(QUORBEL_VM_RESULTS ${CMAKE_BINARY_DIR}/vm-results)
set(QUORBEL_WINE_FIXTURES "")
if(QUORBEL_WINE_BITS EQUAL 32)
  add_test(NAME win32_vm
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/win32-vm/run-tests.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR} ${QUORBEL_VM_RESULTS})
  set_tests_properties(win32_vm PROPERTIES FIXTURES_SETUP win32_vm
                       SKIP_RETURN_CODE ${QUORBEL_SKIP_CODE} TIMEOUT 2500)
  set(QUORBEL_WINE_FIXTURES win32_vm)
endif()

# quorbel_add_wine_test(NAME COMMAND PROGRAM ARGUMENTS... [PROPERTIES ...]):
# a test that runs under Wine, here or in the virtual machine. A PROGRAM that
# names a target of this build starts in the run's Wine prefix. Reports
# SKIPPED where Wine cannot start programs of this build.
function(quorbel_add_wine_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "COMMAND;PROPERTIES")
  list(POP_FRONT arg_COMMAND program)
  if(TARGET ${program})
    set(program ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${program}>)
  endif()
  add_test(NAME ${name}
           COMMAND ${QUORBEL_WINE_SCRIPTS}/test.sh ${name} ${QUORBEL_VM_RESULTS} ${QUORBEL_WINE_BITS}
                   ${program} ${arg_COMMAND})
  set_tests_properties(${name} PROPERTIES
    SKIP_RETURN_CODE ${QUORBEL_SKIP_CODE}
    LABELS wine
    ${arg_PROPERTIES})
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED ${QUORBEL_WINE_FIXTURES})
  # Its time limit, for time_limits/ to scale in the emulated machine.
  list(FIND arg_PROPERTIES TIMEOUT at)
  if(at GREATER -1)
    math(EXPR at "${at} + 1")
    list(GET arg_PROPERTIES ${at} seconds)
    set_property(GLOBAL APPEND PROPERTY QUORBEL_WINE_TIME_LIMITS "${name}=${seconds}")
  endif()
endfunction()

# A test that runs in the run's Wine prefix (made by wine_prefix_setup).
function(quorbel_add_prefix_test name)
  quorbel_add_wine_test(${name} ${ARGN})
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED wine_prefix)
endfunction()

# A whole googletest program as one ctest test: starting Wine once per case
# would cost more than the cases themselves.
function(quorbel_add_wine_gtest target)
  quorbel_add_prefix_test(${target} COMMAND ${target} --gtest_brief=1 PROPERTIES TIMEOUT 300)
endfunction()
