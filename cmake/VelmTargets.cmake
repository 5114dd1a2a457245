# Warnings, sanitizers and the small helpers every folder's CMakeLists uses.

set(VELM_WARNINGS -Wall -Wextra $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
if(VELM_WERROR)
  list(APPEND VELM_WARNINGS -Werror)
endif()

# Folders built with these warnings relaxed (unused parameters, and the unused constants
# clang reports) while they are being cleared of them; none is left on the list.
set(VELM_RELAXED_FOLDERS)
set(VELM_RELAXED_WARNINGS -Wno-unused-parameter $<$<CXX_COMPILER_ID:Clang>:-Wno-error=unused-const-variable>)

# velm_add_folder(DIR): add_subdirectory(DIR) with the warnings that folder is built with.
function(velm_add_folder dir)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  if(folder IN_LIST VELM_RELAXED_FOLDERS)
    list(APPEND VELM_WARNINGS ${VELM_RELAXED_WARNINGS})
  endif()
  add_subdirectory(${dir})
endfunction()

if(VELM_SANITIZE)
  set(VELM_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${VELM_SANITIZER_FLAGS})
  add_link_options(${VELM_SANITIZER_FLAGS})
endif()

if(VELM_TSAN)
  set(VELM_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${VELM_TSAN_FLAGS})
  add_link_options(${VELM_TSAN_FLAGS})
endif()

if(VELM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELM_FUZZ needs clang (configure with CXX=clang++ CC=clang)")
  endif()
  set(VELM_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${VELM_FUZZ_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

# velm_include_folder(TARGET SCOPE DIR): TARGET sees the headers of the top folder DIR, as
# "DIR/name.h". Each top folder is seen through a folder of its own in the build
# (include/DIR, holding a link DIR to the source folder) rather than the whole tree, so that
# a target finds only the headers of what it links: a header of a higher layer is not found.
function(velm_include_folder target scope dir)
  set(view ${CMAKE_BINARY_DIR}/include/${dir})
  file(MAKE_DIRECTORY ${view})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${view}/${dir} SYMBOLIC)
  target_include_directories(${target} ${scope} ${view})
endfunction()

# velm_library(NAME SOURCES... [DEPS libs...]): one subsystem's static library, the headers
# of its folder seen by whatever links it.
function(velm_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder "${folder}")
  velm_include_folder(${name} PUBLIC ${folder})
  target_compile_options(${name} PRIVATE ${VELM_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# velm_subsystem(NAME DEPS libs... [PRIVATE_DEPS libs...]): the library of the current
# folder, from every .cpp below it.
function(velm_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT sources)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR} holds no sources for ${name}")
  endif()
  velm_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
endfunction()

# velm_test_folder(NAME DEPS libs... [FIXTURES fixtures...]): one GoogleTest program from
# every *_test.cpp of the current folder.
function(velm_test_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS;FIXTURES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR} holds no *_test.cpp for ${name}")
  endif()
  velm_test(${name} SOURCES ${sources} DEPS ${ARG_DEPS} FIXTURES ${ARG_FIXTURES})
endfunction()

# velm_test(NAME SOURCES... DEPS libs... [FIXTURES fixtures...]): one GoogleTest program,
# registered with CTest; its tests run after the setup of the fixtures named.
function(velm_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;FIXTURES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELM_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VELM_HEADLESS=1;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
    FIXTURES_REQUIRED "${ARG_FIXTURES}")
endfunction()

# velm_require_program(VAR PROGRAM PACKAGE): the path of PROGRAM in VAR; without it the
# configure stops, naming the Debian package that holds it.
function(velm_require_program var program package)
  find_program(${var} ${program})
  if(NOT ${var})
    message(FATAL_ERROR "${program} not found: install the Debian package ${package} (./run.sh test installs it)")
  endif()
endfunction()

# velm_fuzzer(NAME SOURCES... DEPS libs...): one libFuzzer target; run.sh runs each for a
# bounded time, from the seeds that tests/fuzz/seed.sh writes to corpus/NAME.
function(velm_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELM_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})  # the tests' fixtures
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

include(GoogleTest)
