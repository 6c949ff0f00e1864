# SPDX-License-Identifier: AGPL-3.0-or-later
# pq_module(<name> [DEPS targets...])
# A static library made of every .cpp in the current folder (sources are picked up
# automatically so that modules grow without edits here). A folder without sources
# yet becomes an interface library so that dependants still configure.
function(pq_module name)
  cmake_parse_arguments(PQ "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_src)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${PQ_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${PQ_DEPS})
  endif()
endfunction()

# pq_test(<name> SOURCES files... [DEPS targets...] [LABELS labels...])
# One GoogleTest executable registered with CTest. Label "unit" runs again under
# the sanitizers; "e2e" needs the real Ghostscript; "gui" drives Qt windows.
function(pq_test name)
  cmake_parse_arguments(PQ "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${PQ_SOURCES})
  target_link_libraries(${name} PRIVATE ${PQ_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT PQ_LABELS)
    set(PQ_LABELS unit)
  endif()
  # A test that hangs fails at its label's limit (seconds) instead of holding up
  # the whole run; the slowest label it carries decides.
  set(_timeout 300)
  if("e2e" IN_LIST PQ_LABELS)
    set(_timeout 900)
  endif()
  if("slow" IN_LIST PQ_LABELS)
    set(_timeout 1500)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${PQ_LABELS}" TIMEOUT ${_timeout}
    ENVIRONMENT "PQ_BUILD_DIR=${PROJECT_BINARY_DIR};PQ_SOURCE_DIR=${PROJECT_SOURCE_DIR};QT_QPA_PLATFORM=offscreen")
endfunction()

# Adds tests/<sub> or bench/<sub> when the folder has a CMakeLists.txt.
function(pq_add_subdirs)
  file(GLOB _dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(d ${_dirs})
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()
