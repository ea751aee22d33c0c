# Build helpers shared by every folder.

# Warnings for our own code; generated scanners and parsers get their own, quieter flags.
set(KS_WARNING_FLAGS -Wall -Wextra)

# The source revision compiled into the version banner: the number of commits on HEAD.
function(ks_source_revision out_var)
  set(revision 0)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND count MATCHES "^[0-9]+$")
      set(revision ${count})
    endif()
  endif()
  set(${out_var} ${revision} PARENT_SCOPE)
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
