# Each library links what its own sources use: a program made of the whole
# library and nothing else of its own links only when the libraries it names
# provide the rest. Built with the program, so that a library that leans on
# whoever links it next fails the build, not a later consumer.
function(quorbel_check_links_alone library)
  set(check ${library}_links_alone)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${check}.cpp CONTENT "int main() {}\n")
  add_executable(${check} ${CMAKE_CURRENT_BINARY_DIR}/${check}.cpp)
  target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endfunction()
