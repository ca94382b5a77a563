# How the tests become programs, and which of them take a resource in turn.
#
# A test file tests/.../<folder>/<Name>_test.cpp is named <folder>/<Name>_test
# here. Its cases are known to CTest as <folder>/<Suite>.<Case>.
#
# telvaro_test_lock(<lock> <folder/Name_test>...)
#   The cases of the named files take <lock> in turn. A name that is no test
#   file fails the configure step, so a renamed or removed file cannot leave a
#   stale entry while the new name runs unlocked. The names are kept in
#   TELVARO_TEST_LOCK_<lock>; TELVARO_TEST_LOCK_<lock>_PROPERTIES, when set,
#   are more CTest properties for those cases.
#
# telvaro_test_require_lock(<lock> <sources> USES <regex> [USES_BOTH <regex> <regex>])
#   Every test source among <sources> whose text matches USES (or both
#   USES_BOTH patterns) must have been given <lock>; otherwise the configure
#   step fails and names the test. A new test that plays through the shared
#   resource is thus listed before it can run.
#
# telvaro_add_test_programs(<sources>)
#   One program per folder, <folder>_tests, with every test file of the folder
#   except those named in TELVARO_TESTS_ALONE, which become programs of their
#   own, <folder>_<Name>_test. All share one precompiled header. A program
#   with a file that includes support/SyscallFaults.h gets its read and
#   write. The cases of locked files are found by their suites' names (read
#   from the file: keep each TEST/TEST_F/TEST_P line's suite name in the file
#   itself) and listed apart with the lock. The program names are kept in
#   TELVARO_TEST_PROGRAMS.

function(telvaro_test_name src out)
  get_filename_component(name ${src} NAME_WE)
  get_filename_component(dir ${src} DIRECTORY)
  get_filename_component(area ${dir} NAME)
  set(${out} ${area}/${name} PARENT_SCOPE)
endfunction()

function(telvaro_test_lock lock)
  set(known)
  foreach(src ${TELVARO_TESTS})
    telvaro_test_name(${src} test)
    list(APPEND known ${test})
  endforeach()
  set(named ${TELVARO_TEST_LOCK_${lock}})
  foreach(test ${ARGN})
    if(NOT test IN_LIST known)
      message(FATAL_ERROR "Test lock '${lock}': there is no test file for ${test}; "
                          "update the list in CMakeLists.txt")
    endif()
    list(APPEND named ${test})
  endforeach()
  set(TELVARO_TEST_LOCK_${lock} ${named} PARENT_SCOPE)
  set(TELVARO_TEST_LOCKS ${TELVARO_TEST_LOCKS} ${lock} PARENT_SCOPE)
endfunction()

function(telvaro_test_require_lock lock sources)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "USES" "USES_BOTH")
  foreach(src ${sources})
    file(READ ${src} text)
    set(uses FALSE)
    if(arg_USES AND text MATCHES "${arg_USES}")
      set(uses TRUE)
    endif()
    if(arg_USES_BOTH)
      list(GET arg_USES_BOTH 0 first)
      list(GET arg_USES_BOTH 1 second)
      if(text MATCHES "${first}" AND text MATCHES "${second}")
        set(uses TRUE)
      endif()
    endif()
    if(uses)
      telvaro_test_name(${src} test)
      file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${src})
      if(NOT test IN_LIST TELVARO_TEST_LOCK_${lock})
        message(FATAL_ERROR "${rel} uses what the lock '${lock}' guards but is not given it; "
                            "add ${test} to telvaro_test_lock(${lock} ...) in CMakeLists.txt")
      endif()
    endif()
  endforeach()
endfunction()

# A GoogleTest filter for every case of these files: plain, fixture and
# parameterised suites, and typed ones (Prefix/Suite.Case/N, Suite/N.Case).
function(telvaro_test_suite_filter out)
  set(patterns)
  foreach(src ${ARGN})
    file(READ ${src} text)
    string(REGEX MATCHALL "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ \t\r\n]*[A-Za-z_][A-Za-z_0-9]*" found "${text}")
    if(NOT found)
      file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${src})
      message(FATAL_ERROR "${rel}: no TEST, TEST_F or TEST_P line names a suite; its cases cannot be given their lock")
    endif()
    foreach(line ${found})
      string(REGEX REPLACE ".*\\([ \t\r\n]*" "" suite "${line}")
      list(APPEND patterns "${suite}.*" "*/${suite}.*" "${suite}/*" "*/${suite}/*")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES patterns)
  list(JOIN patterns ":" filter)
  set(${out} "${filter}" PARENT_SCOPE)
endfunction()

# One program of tests; its cases are listed by CTest when it starts.
function(telvaro_add_test_program target prefix)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE telvaro_testsupport telvaro_testprocess)
  # A program whose file has a main of its own does without GoogleTest's; one
  # whose tests plan faults of read and write gets the functions that make them.
  set(own_main FALSE)
  set(syscall_faults FALSE)
  foreach(src ${ARGN})
    file(READ ${src} text)
    if(text MATCHES "\nint main\\(")
      set(own_main TRUE)
    endif()
    if(text MATCHES "support/SyscallFaults\\.h")
      set(syscall_faults TRUE)
    endif()
  endforeach()
  if(NOT own_main)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  if(syscall_faults)
    target_link_libraries(${target} PRIVATE telvaro_syscallfaults)
  endif()
  # One precompiled header, made for the first program and used by all. A
  # compiler cache takes objects built with one only when told to.
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
  get_property(pch_owner GLOBAL PROPERTY TELVARO_TEST_PCH_OWNER)
  if(pch_owner)
    target_precompile_headers(${target} REUSE_FROM ${pch_owner})
  else()
    target_precompile_headers(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/TestPch.h)
    set_property(GLOBAL PROPERTY TELVARO_TEST_PCH_OWNER ${target})
  endif()

  # The locked files' cases are listed apart, with their lock; the rest without.
  set(rest_filter)
  foreach(lock ${TELVARO_TEST_LOCKS})
    set(locked)
    foreach(src ${ARGN})
      telvaro_test_name(${src} test)
      if(test IN_LIST TELVARO_TEST_LOCK_${lock})
        list(APPEND locked ${src})
      endif()
    endforeach()
    if(locked)
      telvaro_test_suite_filter(filter ${locked})
      gtest_discover_tests(${target} TEST_PREFIX "${prefix}/" TEST_FILTER "${filter}"
        DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_TYPES NO_PRETTY_VALUES
        PROPERTIES TIMEOUT 600 RESOURCE_LOCK ${lock} ${TELVARO_TEST_LOCK_${lock}_PROPERTIES})
      if(rest_filter)
        string(APPEND rest_filter ":")
      endif()
      string(APPEND rest_filter "${filter}")
    endif()
  endforeach()
  if(rest_filter)
    set(rest_filter "-${rest_filter}")
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "${prefix}/" TEST_FILTER "${rest_filter}"
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_TYPES NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 600)
  set_property(GLOBAL APPEND PROPERTY TELVARO_TEST_PROGRAMS ${target})
endfunction()

function(telvaro_add_test_programs sources)
  set(areas)
  foreach(src ${sources})
    telvaro_test_name(${src} test)
    string(REGEX REPLACE "/.*" "" area ${test})
    if(test IN_LIST TELVARO_TESTS_ALONE)
      get_filename_component(name ${src} NAME_WE)
      telvaro_add_test_program(${area}_${name} ${area} ${src})
    else()
      list(APPEND areas ${area})
      list(APPEND area_${area} ${src})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES areas)
  foreach(area ${areas})
    telvaro_add_test_program(${area}_tests ${area} ${area_${area}})
  endforeach()
  foreach(test ${TELVARO_TESTS_ALONE})
    set(found FALSE)
    foreach(src ${sources})
      telvaro_test_name(${src} name)
      if(name STREQUAL test)
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "TELVARO_TESTS_ALONE names ${test}, which is no test file")
    endif()
  endforeach()
  get_property(programs GLOBAL PROPERTY TELVARO_TEST_PROGRAMS)
  set(TELVARO_TEST_PROGRAMS ${programs} PARENT_SCOPE)
endfunction()
