# quorbel_add_shell_test(NAME SCRIPT [TIMEOUT SECONDS] [ARGS ARGUMENT...]):
# registers SCRIPT (a shell test in the calling directory, which sources
# support/shell_test.sh) run with the ARGUMENTs, as ctest meets every shell
# test: exit status 77 is a skip, said why on its last line, and it fails
# when it runs past TIMEOUT seconds (120 unless given). Further properties
# are set on NAME as for any test.
function(quorbel_add_shell_test name script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "TIMEOUT" "ARGS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorbel_add_shell_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  add_test(NAME ${name} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${arg_ARGS})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${arg_TIMEOUT})
endfunction()
