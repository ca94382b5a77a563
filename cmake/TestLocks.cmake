# Resource locks of the tests, set where each test is named.
#
# Tests are named as CTest knows them: <area>/<Name>_test for
# tests/.../<area>/<Name>_test.cpp.
#
# telvaro_test_lock(<lock> <area/Name_test>...)
#   The named tests take <lock> in turn. A name that is no registered test
#   fails the configure step, so a renamed or removed test cannot leave a
#   stale entry while the new name runs unlocked.
#   The names are kept in TELVARO_TEST_LOCK_<lock>.
#
# telvaro_test_require_lock(<lock> <sources> USES <regex> [USES_BOTH <regex> <regex>])
#   Every test source among <sources> whose text matches USES (or both
#   USES_BOTH patterns) must have been given <lock>; otherwise the configure
#   step fails and names the test. A new test that plays through the shared
#   resource is thus listed before it can run.

function(telvaro_test_lock lock)
  set(named ${TELVARO_TEST_LOCK_${lock}})
  foreach(test ${ARGN})
    if(NOT TEST ${test})
      message(FATAL_ERROR "Test lock '${lock}': there is no test ${test}; "
                          "update the list in CMakeLists.txt")
    endif()
    set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK ${lock})
    list(APPEND named ${test})
  endforeach()
  set(TELVARO_TEST_LOCK_${lock} ${named} PARENT_SCOPE)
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
      get_filename_component(name ${src} NAME_WE)
      get_filename_component(dir ${src} DIRECTORY)
      get_filename_component(area ${dir} NAME)
      set(test ${area}/${name})
      file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${src})
      if(NOT test IN_LIST TELVARO_TEST_LOCK_${lock})
        message(FATAL_ERROR "${rel} uses what the lock '${lock}' guards but is not given it; "
                            "add ${test} to telvaro_test_lock(${lock} ...) in CMakeLists.txt")
      endif()
    endif()
  endforeach()
endfunction()
