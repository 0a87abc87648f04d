# Shared build rules.

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Narrow literals are GBK in the binary, as the program's text is.
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=GBK)
endif()
add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # g++ 12 reports impossible overlaps inside libstdc++'s string copies at -O2
  # (a known false positive of that release).
  add_compile_options(-Wno-restrict)
endif()

# lld links the large sanitized test binaries several times faster than the
# default linker.
find_program(TAVRIN_LLD ld.lld)
if(TAVRIN_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_link_options(-fuse-ld=lld)
endif()

# Unity builds: a batch of a folder's files compiles as one unit, so the
# headers and templates they share are parsed and instantiated once, not once
# a file. Most of a sanitized build's time went there. Files that cannot share
# a unit (names of their own at file scope that clash) opt out with
# SKIP_UNITY_BUILD_INCLUSION.
option(TAVRIN_UNITY "Compile each folder's files in batches" ON)
if(TAVRIN_UNITY AND NOT TAVRIN_FUZZ)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 12)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch every file is an included one, so g++ takes a test fixture
    # in a file's anonymous namespace for one declared in a header.
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()

# tavrin_unity_sources(source...): keeps out of the batches every file that
# includes a system or library header (one with ".h" or a folder in its
# name): those stand in the same namespace as the window system and sockets
# of our platform layer, which reuse the original platform's names. Files
# listed in cmake/unity-opt-out.txt stay out too: their file-scope helpers
# share names with a neighbour's.
function(tavrin_unity_sources)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/unity-opt-out.txt opt_out REGEX "^[^#]")
  foreach(src IN LISTS ARGN)
    file(STRINGS ${src} native REGEX "^[ \t]*#[ \t]*include[ \t]*<[^>]*[./][^>]*>")
    list(FILTER native EXCLUDE REGEX "<(gtest|gmock|boost)/")
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    if(native OR rel IN_LIST opt_out)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

set(TAVRIN_SANITIZE "" CACHE STRING "Sanitizers: address,undefined | thread | empty")
if(TAVRIN_SANITIZE)
  add_compile_options(-fsanitize=${TAVRIN_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TAVRIN_SANITIZE})
  if(TAVRIN_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
# What every test of this build runs with (a list of NAME=value): the
# ThreadSanitizer build reads the suppressions of races that lie wholly in
# libraries it cannot see into, so that a plain ctest reports only ours.
# The display tests run inside the desktop's libraries and read those
# libraries' suppressions as well.
set(TAVRIN_TEST_ENVIRONMENT "")
set(TAVRIN_DISPLAY_TEST_ENVIRONMENT "")
if(TAVRIN_SANITIZE MATCHES "thread")
  set(TAVRIN_TEST_ENVIRONMENT
      "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp:second_deadlock_stack=1")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/tests/tsan.supp ${CMAKE_SOURCE_DIR}/tests/tsan-desktop.supp)
  file(READ ${CMAKE_SOURCE_DIR}/tests/tsan.supp tavrin_tsan_common)
  file(READ ${CMAKE_SOURCE_DIR}/tests/tsan-desktop.supp tavrin_tsan_desktop)
  file(WRITE ${CMAKE_BINARY_DIR}/tsan-display.supp "${tavrin_tsan_common}\n${tavrin_tsan_desktop}")
  set(TAVRIN_DISPLAY_TEST_ENVIRONMENT
      "TSAN_OPTIONS=suppressions=${CMAKE_BINARY_DIR}/tsan-display.supp:second_deadlock_stack=1")
endif()

# tavrin_library(NAME name DIRS dir... [DEPS target...])
# A static library of every .cpp below the given folders (relative to the
# calling CMakeLists); headers are included as "folder/file.h" from the root.
function(tavrin_library)
  cmake_parse_arguments(ARG "" "NAME" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    tavrin_compiled_sources(sources ${sources})
    tavrin_unity_sources(${sources})
    add_library(${ARG_NAME} STATIC ${sources})
    tavrin_source_root(root)
    target_include_directories(${ARG_NAME} PUBLIC ${root})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
    if(TAVRIN_FUZZ)
      add_dependencies(${ARG_NAME} tavrin_escaped)
    endif()
  else()
    add_library(${ARG_NAME} INTERFACE)
    tavrin_source_root(root)
    target_include_directories(${ARG_NAME} INTERFACE ${root})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The fuzz build compiles with clang, which has no GBK execution charset: it
# compiles copies of the sources (headers too) in which tools/literals has
# written every non-ASCII literal as GBK escapes, so its literal bytes are
# the dev build's. Every other build compiles the sources themselves.
set(TAVRIN_ESCAPED_DIR ${CMAKE_BINARY_DIR}/escaped)

# tavrin_escape_tree(folder...): the custom target tavrin_escaped makes the
# copies of every source below the given top folders.
function(tavrin_escape_tree)
  set(copies)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(src IN LISTS found)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
      set(copy ${TAVRIN_ESCAPED_DIR}/${rel})
      add_custom_command(OUTPUT ${copy}
        COMMAND escape-literals ${src} ${copy}
        DEPENDS ${src} escape-literals
        COMMENT "Escaping literals in ${rel}" VERBATIM)
      list(APPEND copies ${copy})
    endforeach()
  endforeach()
  add_custom_target(tavrin_escaped DEPENDS ${copies})
endfunction()

# tavrin_compiled_sources(var source...): the files to compile for the given
# sources, i.e. their escaped copies in the fuzz build.
function(tavrin_compiled_sources var)
  set(result)
  foreach(src IN LISTS ARGN)
    if(TAVRIN_FUZZ)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
      set(src ${TAVRIN_ESCAPED_DIR}/${rel})
      set_source_files_properties(${src} PROPERTIES GENERATED TRUE)
    endif()
    list(APPEND result ${src})
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# tavrin_source_root(var): where "folder/file.h" includes are found.
function(tavrin_source_root var)
  if(TAVRIN_FUZZ)
    set(${var} ${TAVRIN_ESCAPED_DIR} PARENT_SCOPE)
  else()
    set(${var} ${CMAKE_SOURCE_DIR} PARENT_SCOPE)
  endif()
endfunction()
