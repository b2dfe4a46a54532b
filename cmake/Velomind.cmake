# Shared compile settings and the two helpers every layer uses to declare itself.

add_library(velomind_options INTERFACE)
target_compile_features(velomind_options INTERFACE cxx_std_20)
target_compile_options(velomind_options INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Werror)
# GCC 12 at -O2/-O3 reports -Wrestrict falsely inside std::string (GCC bug 105651); with
# -Werror that breaks Release builds of correct code.
target_compile_options(velomind_options INTERFACE
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>>:-Wno-restrict>)
target_include_directories(velomind_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

set(_velomind_sanitizers "")
if(VELOMIND_ASAN)
  list(APPEND _velomind_sanitizers address)
endif()
if(VELOMIND_UBSAN)
  list(APPEND _velomind_sanitizers undefined)
endif()
if(_velomind_sanitizers)
  list(JOIN _velomind_sanitizers "," _velomind_san)
  target_compile_options(velomind_options INTERFACE -fsanitize=${_velomind_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(velomind_options INTERFACE -fsanitize=${_velomind_san})
endif()

# velomind_library(NAME [DEPS ...] [SOURCES ...]): a static library of every .cpp in the
# calling folder (not recursive), plus SOURCES.
function(velomind_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs} ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC velomind_options ${ARG_DEPS})
endfunction()

# velomind_tests(NAME [DEPS ...]): one GoogleTest executable of every .cpp in the calling
# folder, registered test by test with CTest. Tests run from the source root, headless.
function(velomind_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE velomind_options ${ARG_DEPS} velomind_test_support GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 120
    PROPERTIES
      TIMEOUT 600
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;VELOMIND_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELOMIND_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
