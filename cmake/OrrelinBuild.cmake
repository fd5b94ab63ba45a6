# Shared compile settings: warnings, sanitizers, ccache and precompiled headers.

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

# Every target of ours: warnings on, and the heavy standard and Qt headers precompiled.
function(orrelin_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  get_target_property(_libs ${target} LINK_LIBRARIES)
  if(_libs MATCHES "Qt6::")
    target_precompile_headers(${target} PRIVATE
      <string> <string_view> <vector> <memory> <QtCore/QString> <QtCore/QObject>)
  else()
    target_precompile_headers(${target} PRIVATE <string> <string_view> <vector> <memory>)
  endif()
endfunction()

# One static library per source folder.
function(orrelin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
  orrelin_target_defaults(${name})
endfunction()
