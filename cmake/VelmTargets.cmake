# Warnings, sanitizers and the small helpers every folder's CMakeLists uses.

set(VELM_WARNINGS -Wall -Wextra $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wno-unused-parameter)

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

# velm_library(NAME SOURCES... [DEPS libs...]): one subsystem's static library.
function(velm_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VELM_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# velm_subsystem(NAME DEPS libs... [PRIVATE_DEPS libs...]): the library of the current
# folder, from every .cpp below it. A folder without sources makes no target yet.
function(velm_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    velm_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# velm_test_folder(NAME DEPS libs...): one GoogleTest program from every *_test.cpp of the
# current folder.
function(velm_test_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(deps)
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep})
      list(APPEND deps ${dep})
    endif()
  endforeach()
  if(sources AND deps)
    velm_test(${name} SOURCES ${sources} DEPS ${deps})
  endif()
endfunction()

# velm_test(NAME SOURCES... DEPS libs...): one GoogleTest program, registered with CTest.
function(velm_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELM_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VELM_HEADLESS=1;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# velm_fuzzer(NAME SOURCES... DEPS libs...): one libFuzzer target; run.sh runs each for a
# bounded time, from the seeds that tests/fuzz/seed.sh writes to corpus/NAME.
function(velm_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

include(GoogleTest)
