# Per-target build settings: warnings and sanitizers are applied to each of our
# targets instead of being set globally, so third-party code is left alone.

# The tree's instrumentation (BR_SANITIZER), as an interface target that every
# target of ours links through br_project_target: the libraries, libtavi.so,
# the tools, the programs and the tests all carry the same instrumentation, so
# that the programs a test starts are checked as well as the test itself.
#   none     no instrumentation
#   address  AddressSanitizer and UndefinedBehaviorSanitizer
#   thread   ThreadSanitizer
#   fuzzer   libFuzzer's coverage with AddressSanitizer and UndefinedBehaviorSanitizer;
#            only the fuzz targets link the libFuzzer main (br_fuzzer)
set(BR_SANITIZERS none address thread fuzzer)
set_property(CACHE BR_SANITIZER PROPERTY STRINGS ${BR_SANITIZERS})
if(NOT BR_SANITIZER IN_LIST BR_SANITIZERS)
  list(JOIN BR_SANITIZERS ", " br_choices)
  message(FATAL_ERROR "BR_SANITIZER is \"${BR_SANITIZER}\"; it must be one of: ${br_choices}")
endif()

add_library(br_instrumentation INTERFACE)
add_library(Brisa::instrumentation ALIAS br_instrumentation)
if(BR_SANITIZER STREQUAL "address")
  target_compile_options(br_instrumentation INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(br_instrumentation INTERFACE -fsanitize=address,undefined)
elseif(BR_SANITIZER STREQUAL "thread")
  target_compile_options(br_instrumentation INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(br_instrumentation INTERFACE -fsanitize=thread)
elseif(BR_SANITIZER STREQUAL "fuzzer")
  target_compile_options(br_instrumentation INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(br_instrumentation INTERFACE -fsanitize=address,undefined)
endif()

# br_project_target(target): what every target of ours gets, whichever way it
# is made: our warnings and the tree's instrumentation.
function(br_project_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2)
  target_link_libraries(${target} PRIVATE Brisa::instrumentation)
endfunction()

# br_library(name ALIAS Namespace::name SOURCES ... DEPS ...): a static,
# position-independent library of ours, linked by its alias: Tavi:: for the
# control's libraries, Brisa:: for the rest.
function(br_library name)
  cmake_parse_arguments(ARG "" "ALIAS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_ALIAS MATCHES "^(Brisa|Tavi)::")
    message(FATAL_ERROR "br_library(${name}): needs ALIAS Brisa::<name> or Tavi::<name>")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  add_library(${ARG_ALIAS} ALIAS ${name})
  br_project_target(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# br_test(name SOURCES ... DEPS ...): one GoogleTest program registered with
# CTest. Test programs are named <area>_<what>_test.
function(br_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT name MATCHES "^[a-z0-9]+_[a-z0-9_]+_test$")
    message(FATAL_ERROR "br_test(${name}): test programs are named <area>_<what>_test")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  br_project_target(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    BR_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata"
    BR_PROGRAM_DIR="${BR_PROGRAM_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# br_benchmark(name SOURCES ... DEPS ...): one Google Benchmark program.
function(br_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  br_project_target(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE BR_PROGRAM_DIR="${BR_PROGRAM_DIR}")
endfunction()

# br_fuzzer(name SOURCES ... DEPS ...): one libFuzzer target, named fuzz_<name>.
function(br_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  br_project_target(fuzz_${name})
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
endfunction()
