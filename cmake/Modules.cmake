find_package(Threads REQUIRED)

# tessaly_module(<name> <folder> <deps...>): the folder's .cpp files become the static library tessaly_<name>.
# Headers are included as "<folder below src>/<file>.h", e.g. #include "core/net/QXNetAPIClient.h".
function(tessaly_module name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.h$")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$") # a program's own entry, not the library's
  set(cpps ${sources})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(tessaly_${name} STATIC ${sources})
  target_include_directories(tessaly_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(tessaly_${name} PUBLIC ${ARGN})
endfunction()

# tessaly_test(<folder below tests> <libs...>): the folder's .cpp files become the test program test_<folder>.
function(tessaly_test dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name ${dir})
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE tessaly_test_support ${ARGN} GTest::gtest GTest::gmock)
  add_dependencies(test_${name} tessaly_plugins)
  # In the sanitizer build, the programs listed in TESSALY_LEAK_CHECKED run with leak checking on
  # (appended to the ASAN_OPTIONS of the run; tests/sanitizers/README.md). Their main sets the two Qt
  # variables itself; a second property beside a list would be split up by the discovery.
  if(TESSALY_SANITIZE AND test_${name} IN_LIST TESSALY_LEAK_CHECKED)
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=1"
                         DISCOVERY_TIMEOUT 60)
  else()
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1"
                         DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# tessaly_plugin(<name> <folder> <Qt libs...>): the folder's .cpp files become the plugin lib<name>.so, put next
# to the client's executable. It links only the given libraries; the client's own code it uses comes from the
# executable that loads it.
add_custom_target(tessaly_plugins)
function(tessaly_plugin name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  string(REPLACE "-" "_" target ${name})
  add_library(${target} MODULE ${sources})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/${dir})
  target_link_libraries(${target} PRIVATE ${ARGN})
  add_dependencies(tessaly_plugins ${target})
endfunction()
