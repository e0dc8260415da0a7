# Helpers shared by every folder: native libraries and their GoogleTest executables,
# winelib targets built by wineg++, and winelib tests run under a private Wine prefix.

# A static library of every .cpp file directly in the calling folder.
function(ordalis_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# A library whose file fills a registry from its static initialiser: every program that links the
# library keeps that file, whether or not the program names the symbol. Without this, a program
# only kept it when a unity batch happened to put it beside a file the program used.
function(ordalis_keep_registration name symbol)
  target_link_options(${name} INTERFACE "LINKER:--undefined=${symbol}")
endfunction()

# Tests draw a few pixels each: Mesa's software rasterizer works in the drawing thread instead of
# starting a thread per core in every test process.
set(ORDALIS_TEST_GL_ENV "LP_NUM_THREADS=0")

# One GoogleTest executable of every .cpp file in the calling folder's tests/ folder, or of the
# SOURCES given.
function(ordalis_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest kgl_test_main GTest::gmock)
  ordalis_test_compile_options(${name})
  set(environment "ORDALIS_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;${ORDALIS_TEST_GL_ENV}")
  if(ORDALIS_SANITIZE)
    ordalis_test_shards(${name} "${environment}")
  else()
    # Value-parameterized cases are named by their index: a case record's printed value shows its
    # bytes, pointers included, so the names would change from one build to the next.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

# A sanitized test program takes one to two seconds to start (relocating its large image and
# mapping the shadow memory), more than most of its cases take to run: a ctest test per case
# spent nine tenths of that tree's test time starting processes. There every program runs its
# cases in a few GoogleTest shards instead, so the long programs still spread over the cores,
# and a failure names its cases in the shard's output. The full tree keeps a ctest test per case.
set(ORDALIS_TEST_SHARDS 3)
function(ordalis_test_shards name environment)
  math(EXPR last "${ORDALIS_TEST_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}/${shard} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}/${shard} PROPERTIES ENVIRONMENT
      "${environment};GTEST_TOTAL_SHARDS=${ORDALIS_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# Test programs' own sources only call into the libraries and check answers: they compile
# without optimisation (the optimiser's time on the assertion macros buys nothing, while the
# libraries under test keep the tree's flags), in unity batches like the libraries (most of a
# test file's cost is parsing the headers it shares with its neighbours), and GoogleTest is
# parsed once per tree: every program takes the header the test entry precompiles
# (core/CMakeLists.txt).
function(ordalis_test_compile_options name)
  # In a batch the test files count as included headers, so GCC would flag every test fixture
  # kept in a file's anonymous namespace.
  target_compile_options(${name} PRIVATE -O0 -Wno-subobject-linkage)
  if(NOT ARGV1 STREQUAL "NO_PCH")
    target_precompile_headers(${name} REUSE_FROM kgl_test_main)
  endif()
endfunction()

# libFuzzer targets, built with clang only:
#   cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DORDALIS_FUZZ=ON
#         -DORDALIS_SANITIZE=ON -DORDALIS_WINELIB=OFF -DORDALIS_BENCH=OFF
#   build-fuzz/scene/ff_native_fuzz -max_total_time=600 scene/fuzz/corpus
# Every other build replays each corpus through its target once, as the test <name>_corpus.
option(ORDALIS_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(ORDALIS_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ORDALIS_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

# The libraries a fuzz target reaches, instrumented for coverage in a fuzz build.
function(ordalis_fuzz_libraries)
  if(ORDALIS_FUZZ)
    foreach(lib ${ARGN})
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
    endforeach()
  endif()
endfunction()

# name_fuzz of a target source in a fuzz build, else name_replay with the corpus test.
function(ordalis_fuzz_target name source corpus)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  if(ORDALIS_FUZZ)
    add_executable(${name}_fuzz ${source})
    set_target_properties(${name}_fuzz PROPERTIES UNITY_BUILD OFF)
    target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzz PRIVATE ${ARGN})
  else()
    add_executable(${name}_replay ${source} ${PROJECT_SOURCE_DIR}/core/fuzz/FuzzReplay.cpp)
    set_target_properties(${name}_replay PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(${name}_replay PRIVATE ${ARGN})
    add_test(NAME ${name}_corpus COMMAND ${name}_replay ${CMAKE_CURRENT_SOURCE_DIR}/${corpus})
    set_tests_properties(${name}_corpus PROPERTIES ENVIRONMENT "${ORDALIS_TEST_GL_ENV}")
  endif()
endfunction()

if(ORDALIS_WINELIB)
  find_program(WINEGXX wineg++ REQUIRED)
  find_program(WINE_PROGRAM NAMES wine wine64 REQUIRED)
  set(ORDALIS_WINE_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/wineg++-launcher.sh)
  set(ORDALIS_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)

  # GoogleTest built as its Linux self by wineg++ (the Windows macros hidden), for winelib tests.
  set(gtest_root /usr/src/googletest/googletest)
  add_library(wine_gtest STATIC ${gtest_root}/src/gtest-all.cc)
  target_include_directories(wine_gtest SYSTEM PUBLIC ${gtest_root}/include PRIVATE ${gtest_root})
  target_compile_options(wine_gtest PRIVATE -U_WIN32 -UWIN32 -U__WIN32 -U__WIN32__ -U_WIN64
    -UWIN64 -U__WIN64 -U__WIN64__ -U__WINNT -U__WINNT__)
  set_target_properties(wine_gtest PROPERTIES CXX_COMPILER_LAUNCHER ${ORDALIS_WINE_LAUNCHER})

  # Compile and link a target with wineg++; programs become Name.exe.so plus a launcher,
  # DLLs Name.dll.so linked against their winebuild .spec file.
  function(ordalis_winelib target)
    cmake_parse_arguments(ARG "" "SPEC" "" ${ARGN})
    set_target_properties(${target} PROPERTIES
      CXX_COMPILER_LAUNCHER ${ORDALIS_WINE_LAUNCHER}
      CXX_LINKER_LAUNCHER ${ORDALIS_WINE_LAUNCHER})
    # A winelib program is itself a shared object (Name.exe.so).
    target_compile_options(${target} PRIVATE -fPIC)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set_target_properties(${target} PROPERTIES SUFFIX ".exe")
    elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".dll.so")
      target_link_options(${target} PRIVATE -shared ${ARG_SPEC})
    endif()
  endfunction()

  # Created once per build tree: a Wine prefix with the null graphics driver, so winelib
  # tests need no X display.
  add_test(NAME wineprefix_setup
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/wineprefix-setup.sh ${ORDALIS_WINEPREFIX})
  set_tests_properties(wineprefix_setup PROPERTIES FIXTURES_SETUP wineprefix RESOURCE_LOCK wineprefix)

  # A winelib GoogleTest program of the listed sources, run by ctest under the prefix.
  function(ordalis_wine_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} wine_gtest)
    # GoogleTest reaches these files through the wrapper that hides the Windows macros, so it
    # cannot come from a header compiled without it.
    ordalis_test_compile_options(${name} NO_PCH)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    ordalis_winelib(${name})
    add_test(NAME ${name} COMMAND ${WINE_PROGRAM} $<TARGET_FILE:${name}>.so)
    # Window tests share the prefix's one desktop: a window of one would take the focus or the
    # mouse capture another test is typing into, so they take turns (native tests run beside).
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wineprefix RESOURCE_LOCK wine_desktop
      ENVIRONMENT "WINEPREFIX=${ORDALIS_WINEPREFIX};WINEDEBUG=-all;DISPLAY=;${ORDALIS_TEST_GL_ENV}")
    # A program that fails and then crashes on its way out can leave Wine with a zero exit
    # code: the failures GoogleTest printed, or a crash Wine reported, fail the test anyway.
    set_tests_properties(${name} PROPERTIES
      FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]|wine: Unhandled")
  endfunction()
endif()

# Every header compiled alone, so that no header leans on what the files that include it
# happened to include first: a file per header that includes just that header, built as an
# object library (through ccache like any compile) and never linked. Winelib headers go
# through wineg++. The standard library comes precompiled: parsing it anew took three quarters
# of every such compile, and what the check guards is the project's headers leaning on each other.
option(ORDALIS_CHECK_HEADERS "Compile each header alone as part of the build" ON)
# The standard headers most project headers reach; the rarer, heavier ones (streams, files,
# threads) would cost every compile more to load than the few that use them save.
set(ORDALIS_CHECK_HEADERS_STD
  <algorithm> <cmath> <cstddef> <cstdint> <cstdlib> <cstring> <functional> <initializer_list> <map>
  <memory> <string> <type_traits> <utility> <vector>)
function(ordalis_check_headers)
  if(NOT ORDALIS_CHECK_HEADERS)
    return()
  endif()
  set(native)
  set(winelib)
  foreach(folder ${ARGN})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
      ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    foreach(header ${headers})
      set(source ${CMAKE_BINARY_DIR}/header-check/${header}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
      if(header MATCHES "^UI/|/winelib/" AND NOT header MATCHES "^UI/WindowLib/calc/|^UI/App/(cmdline|wiring)/")
        list(APPEND winelib ${source})
      else()
        list(APPEND native ${source})
      endif()
    endforeach()
  endforeach()
  add_library(header_check OBJECT ${native})
  set(targets header_check)
  if(ORDALIS_WINELIB)
    add_library(header_check_wine OBJECT ${winelib})
    ordalis_winelib(header_check_wine)
    list(APPEND targets header_check_wine)
  endif()
  foreach(target ${targets})
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_include_directories(${target} SYSTEM PRIVATE /usr/include/opencascade /usr/include/freetype2)
    target_compile_options(${target} PRIVATE -O0 -g0)
    target_precompile_headers(${target} PRIVATE ${ORDALIS_CHECK_HEADERS_STD})
  endforeach()
endfunction()
