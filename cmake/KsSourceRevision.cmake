# The source revision named by the version banner: the number of commits on
# HEAD, 0 where git or the repository is missing.
#
# Included, it defines ks_count_commits. Run as a script (cmake -P) with
# KS_SOURCE_DIR, KS_REVISION_HEADER and GIT_EXECUTABLE (may be empty), it writes
# the header defining KS_SOURCE_REVISION, and only when the number changed, so
# that a build in a reused folder recompiles the banner only then.

function(ks_count_commits git source_dir out_var)
  set(revision 0)
  if(git)
    execute_process(COMMAND ${git} rev-list --count HEAD
                    WORKING_DIRECTORY ${source_dir}
                    OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND count MATCHES "^[0-9]+$")
      set(revision ${count})
    endif()
  endif()
  set(${out_var} ${revision} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  ks_count_commits("${GIT_EXECUTABLE}" "${KS_SOURCE_DIR}" revision)
  string(CONCAT text "#ifndef KS_KSSOURCEREVISION_H\n#define KS_KSSOURCEREVISION_H\n\n"
                     "// Written by the build from the number of commits of the source tree.\n"
                     "#define KS_SOURCE_REVISION ${revision}\n\n#endif\n")
  set(old "")
  if(EXISTS ${KS_REVISION_HEADER})
    file(READ ${KS_REVISION_HEADER} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${KS_REVISION_HEADER} "${text}")
  endif()
endif()
