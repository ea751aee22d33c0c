# Build helpers shared by every folder.

# Warnings for our own code; generated scanners and parsers get their own, quieter flags.
set(KS_WARNING_FLAGS -Wall -Wextra)

# The source tree is the folder above these helpers, also when another project includes them.
set(KS_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${KS_CMAKE_DIR}/KsSourceRevision.cmake)

# ks_source_revision_header(<target>): every build of the target first brings
# KsSourceRevision.h in the current build folder up to date with the number of
# commits; the header changes only when the number does.
function(ks_source_revision_header target)
  find_package(Git QUIET)
  set(header ${CMAKE_CURRENT_BINARY_DIR}/KsSourceRevision.h)
  add_custom_target(${target}_source_revision
    COMMAND ${CMAKE_COMMAND} -DKS_SOURCE_DIR=${KS_CMAKE_DIR}/.. -DKS_REVISION_HEADER=${header}
            -DGIT_EXECUTABLE=${GIT_EXECUTABLE} -P ${KS_CMAKE_DIR}/KsSourceRevision.cmake
    BYPRODUCTS ${header}
    VERBATIM)
  add_dependencies(${target} ${target}_source_revision)
endfunction()

# ks_add_library(<name> SOURCES ... [DEPENDS ...]): one static library per folder.
function(ks_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  target_compile_options(${name} PRIVATE ${KS_WARNING_FLAGS})
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
endfunction()

# ks_add_test(<name> SOURCES ... [DEPENDS ...]): one GoogleTest executable registered with CTest.
# Tests run from the folder of their sources, so fixtures beside them are found by relative path.
function(ks_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KS_WARNING_FLAGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} ks_test_support GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                       DISCOVERY_TIMEOUT 60)
endfunction()

# ks_test_leak_suppressions(<test target>): under the sanitizers, LeakSanitizer
# skips in the target's tests the blocks the libraries we call never release
# (tests/lsan.supp), and does not scan thread-local storage: after an Ipopt run
# the dynamic TLS list holds a range of a library that is no longer there, and
# LeakSanitizer's scan of it crashes (the run is then reported as a failure
# although nothing leaked). The tests are discovered at build time, so their
# environment is set by a script ctest runs after the list of discovered tests is loaded.
function(ks_test_leak_suppressions name)
  if(KS_SANITIZE)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_lsan.cmake)
    file(WRITE ${script}
      "if(${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT\n"
      "    \"LSAN_OPTIONS=use_tls=0:suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()
