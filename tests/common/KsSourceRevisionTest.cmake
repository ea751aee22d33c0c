# Runs the build's revision script on a scratch repository: the number follows
# the commits, an unchanged number leaves the header untouched, and without git
# or without commits the number is 0.

function(expect_revision git expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DKS_SOURCE_DIR=${repo} -DKS_REVISION_HEADER=${header}
                          -DGIT_EXECUTABLE=${git} -P ${KS_REVISION_SCRIPT}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the revision script failed: ${status}")
  endif()
  file(READ ${header} text)
  if(NOT text MATCHES "\n#define KS_SOURCE_REVISION ${expected}\n")
    message(FATAL_ERROR "expected revision ${expected}, the header reads:\n${text}")
  endif()
endfunction()

function(commit)
  execute_process(COMMAND ${GIT_EXECUTABLE} -c user.name=ks -c user.email=ks@example.org -c commit.gpgsign=false
                          commit --quiet --allow-empty --no-verify -m change
                  WORKING_DIRECTORY ${repo} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "git commit failed: ${status}")
  endif()
endfunction()

set(repo ${KS_WORK_DIR}/repo)
set(header ${KS_WORK_DIR}/KsSourceRevision.h)
file(REMOVE_RECURSE ${KS_WORK_DIR})
file(MAKE_DIRECTORY ${repo})

expect_revision("" 0)
expect_revision(${KS_WORK_DIR}/no-such-git 0)
if(NOT GIT_EXECUTABLE)
  message(STATUS "git not found: only the fallback was checked")
  return()
endif()

execute_process(COMMAND ${GIT_EXECUTABLE} init --quiet WORKING_DIRECTORY ${repo} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "git init failed: ${status}")
endif()
expect_revision(${GIT_EXECUTABLE} 0)
commit()
expect_revision(${GIT_EXECUTABLE} 1)
commit()
commit()
expect_revision(${GIT_EXECUTABLE} 3)

# The same number again: the header keeps its old time stamp.
execute_process(COMMAND touch -d "2001-02-03 04:05:06" ${header})
file(TIMESTAMP ${header} before "%Y-%m-%d %H:%M:%S")
expect_revision(${GIT_EXECUTABLE} 3)
file(TIMESTAMP ${header} after "%Y-%m-%d %H:%M:%S")
if(NOT before STREQUAL "2001-02-03 04:05:06" OR NOT after STREQUAL before)
  message(FATAL_ERROR "an unchanged revision rewrote the header (${before} -> ${after})")
endif()
file(REMOVE_RECURSE ${KS_WORK_DIR})
