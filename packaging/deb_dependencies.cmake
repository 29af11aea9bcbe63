# Read by CPack before it packages: fills the Debian package's Depends with
# the libraries the program needs and its Recommends with those only the
# window module needs, so that installing without recommended packages gives
# a working unattended run on a machine without Qt.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
include(${CPACK_QUORBEL_BINARIES_FILE})

# dpkg-shlibdeps reads the package's name from a source package around it.
set(work ${CPACK_QUORBEL_SHLIBDEPS_DIR})
file(REMOVE_RECURSE ${work})
file(WRITE ${work}/debian/control
     "Source: ${CPACK_PACKAGE_NAME}\n\nPackage: ${CPACK_PACKAGE_NAME}\nArchitecture: any\n")
set(arguments -O --warnings=0 -e${QUORBEL_DEB_PROGRAM})
if(QUORBEL_DEB_MODULE)
  # A library both need stays in Depends only.
  list(APPEND arguments -dRecommends -e${QUORBEL_DEB_MODULE})
endif()
execute_process(
  COMMAND dpkg-shlibdeps ${arguments}
  WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE substvars
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
endif()
if(substvars MATCHES "shlibs:Depends=([^\n]*)")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
if(substvars MATCHES "shlibs:Recommends=([^\n]*)")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CMAKE_MATCH_1}")
endif()
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
message(STATUS "Recommends: ${CPACK_DEBIAN_PACKAGE_RECOMMENDS}")
