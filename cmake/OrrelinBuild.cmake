# Shared compile settings: warnings, sanitizers, ccache, the one precompiled header and the
# libraries of the layers.

find_program(ORRELIN_CCACHE ccache)
if(ORRELIN_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ORRELIN_CCACHE})
endif()

if(ORRELIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORRELIN_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  set(ORRELIN_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(ORRELIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

add_compile_options(-Wall -Wextra)

# A build that nobody debugs (CI's) leaves out the debug information: it is about a fifth of the
# compile time and most of the link time.
option(ORRELIN_DEBUG_INFO "Build with debug information" ON)
if(NOT ORRELIN_DEBUG_INFO)
  add_compile_options(-g0)
endif()

# A unity build compiles all sources of a target as one compile unit, so that the standard, Qt and
# project headers are read once a target rather than once a file: a clean build takes a fraction
# of the time (CI builds so; the largest unit needs about 1 GB). A file must then also compile
# beside the other files of its target: no two of them define the same name, not even in an
# anonymous namespace. A change rebuilds its whole target, so day-to-day builds keep it off.
option(ORRELIN_UNITY_BUILD "Compile the sources of each target as one unit" OFF)
set(CMAKE_UNITY_BUILD ${ORRELIN_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 0)

# LLVM's linker links the large test programs about five times faster than the default one.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ORRELIN_HAS_LLD)
if(ORRELIN_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# One precompiled header for every target: the standard, Qt and GoogleTest headers most units
# use. It is built once by orrelin_pch and reused by all others, which therefore share its
# compile options (-Winvalid-pch reports a target that could not use it).
# It makes the declarations of Qt Widgets and GoogleTest visible to the headless libraries too:
# a headless file that uses a widget class without including its header compiles, and only the
# link (which has no Qt Widgets there) shows the fault. The layers are held by what is linked
# and by the include-order check of the sources (layers/IncludeOrder), not by what compiles; one
# header built once is worth that much more than a header per layer built for each.
add_library(orrelin_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_link_libraries(orrelin_pch PRIVATE Qt6::Widgets)
if(TARGET GTest::gtest)
  target_link_libraries(orrelin_pch PRIVATE GTest::gtest)
  set(_orrelin_pch_gtest <gtest/gtest.h>)
endif()
# The header's Qt and GoogleTest parts read these macros, so every target must see them as the
# header did; they change no code of ours.
add_compile_definitions(QT_CORE_LIB QT_GUI_LIB QT_WIDGETS_LIB)
if(TARGET GTest::gtest)
  add_compile_definitions(GTEST_HAS_PTHREAD=1)
endif()
target_precompile_headers(orrelin_pch PRIVATE
  <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <string> <string_view> <vector>
  <QtCore/QByteArray> <QtCore/QObject> <QtCore/QString> <QtGui/QColor> <QtWidgets/QWidget>
  ${_orrelin_pch_gtest})

# orrelin_no_undefined(target): a shared library or module resolves all its symbols at its own
# link, so that a library it forgot to link shows at build time rather than when it is loaded.
# Clang links its sanitizer and fuzzer runtimes into the program alone (the program exports them
# to what it loads), so a sanitized clang build leaves those symbols open and cannot ask this.
function(orrelin_no_undefined target)
  if(NOT (ORRELIN_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

function(orrelin_target_defaults target)
  target_precompile_headers(${target} REUSE_FROM orrelin_pch)
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

# orrelin_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...]): the static library of
# one source folder. PUBLIC_LIBS are the layers its headers expose, PRIVATE_LIBS what only its
# sources use.
function(orrelin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  orrelin_target_defaults(${name})
endfunction()
