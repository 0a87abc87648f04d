# The helpers of tests/support that the benchmarks take as well, as the
# library tavrin_bench_support; the tests link it through tavrin_test_support.
# The benchmarks do not link GoogleTest, so these files must not use it. A
# list, not a glob: a helper joins it by review, and a test-only helper
# (one that asserts) stays out. Included by tests/ and bench/; a build of
# both makes the targets once.
set(TAVRIN_BENCH_SUPPORT_FILES
  LoopbackServer.cpp
  ProgramHarness.cpp
  SolidIcon.cpp
  TempDir.cpp)

set(bench_support_sources)
foreach(file IN LISTS TAVRIN_BENCH_SUPPORT_FILES)
  list(APPEND bench_support_sources ${CMAKE_CURRENT_LIST_DIR}/${file})
endforeach()

# What a benchmark links besides the helpers.
set(TAVRIN_BENCH_LIBS)
foreach(lib reports app toolkit providers core core_services imaging platform platform_base)
  if(TARGET ${lib})
    list(APPEND TAVRIN_BENCH_LIBS ${lib})
  endif()
endforeach()

if(TARGET tavrin_bench_support)
  return()
endif()
tavrin_unity_sources(${bench_support_sources})
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVRIN_BENCH_SUPPORT_X REQUIRED IMPORTED_TARGET x11 xtst)
add_library(tavrin_bench_support STATIC ${bench_support_sources})
target_include_directories(tavrin_bench_support PUBLIC ${CMAKE_SOURCE_DIR})
# The end-to-end harness draws with the platform layer and drives the
# program through X.
target_link_libraries(tavrin_bench_support PUBLIC platform Threads::Threads PkgConfig::TAVRIN_BENCH_SUPPORT_X)
target_compile_definitions(tavrin_bench_support PUBLIC
  TAVRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  TAVRIN_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
if(TARGET tavrin)
  target_compile_definitions(tavrin_bench_support PRIVATE TAVRIN_PROGRAM="$<TARGET_FILE:tavrin>")
endif()

# Every object of the library linked, as a benchmark links it but without
# GoogleTest: an undefined symbol in any of them fails this build, whichever
# build it is, not only the benchmarks' (which CI does not make).
set(bench_support_check ${CMAKE_CURRENT_BINARY_DIR}/bench_support_links.cpp)
file(CONFIGURE OUTPUT ${bench_support_check} CONTENT "int main() { return 0; }\n")
add_executable(bench_support_links ${bench_support_check})
target_link_libraries(bench_support_links PRIVATE
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,tavrin_bench_support>" ${TAVRIN_BENCH_LIBS})

# Neither these helpers nor what the benchmarks include from the tree use
# GoogleTest or have moved away.
add_custom_target(check_bench_includes ALL
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-bench-includes ${TAVRIN_BENCH_SUPPORT_FILES}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Checking what the benchmarks take from the tree"
  VERBATIM)
