# Shared set-up of the libFuzzer projects under tests/ (built with clang by the
# scripts in scripts/ci.d): the project's folder sets KS_ROOT, includes this
# file and adds its target with ks_add_fuzz_target.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

list(APPEND CMAKE_MODULE_PATH ${KS_ROOT}/cmake)
include(KsHelpers)

find_package(FLEX 2.6 REQUIRED)
find_package(BISON 3.8 REQUIRED)
find_package(PkgConfig REQUIRED)

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
# Bounds the counts the readers accept, so that no input asks for more memory than the fuzzer allows.
add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)

# ks_add_fuzz_target(<name> <source> FOLDERS <src folders...> LIBRARIES <libraries...>):
# builds the library folders that exist, in order, and the target linked to the libraries.
function(ks_add_fuzz_target name source)
  cmake_parse_arguments(ARG "" "" "FOLDERS;LIBRARIES" ${ARGN})
  foreach(folder IN LISTS ARG_FOLDERS)
    if(EXISTS ${KS_ROOT}/src/${folder}/CMakeLists.txt)
      add_subdirectory(${KS_ROOT}/src/${folder} ${folder})
    endif()
  endforeach()
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${KS_WARNING_FLAGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
