# The game parses files from anywhere (pictures, puzzle files, settings), so
# every build type is hardened as Debian hardens its packages: a stack
# protector, FORTIFY where optimising, stack clash protection, control flow
# protection where the compiler has it, PIE, and read-only relocations bound
# at start. A feature whose flags the user's CMAKE_* flags name already
# (-fno-stack-protector, -U_FORTIFY_SOURCE, -Wl,-z,lazy, ...) is left to
# them, so that a packager's own set (dpkg-buildflags) or a wish to go
# without one wins; VUD_HARDEN=OFF leaves out all of them.
# VUD_HARDENING lists what was added, for the test that looks for it in the
# built game.
option(VUD_HARDEN "Harden the build (stack protector, FORTIFY, PIE, RELRO, BIND_NOW, ...)" ON)
set(VUD_HARDENING "")
if(NOT VUD_HARDEN)
  return()
endif()

include(CheckCCompilerFlag)
include(CheckPIESupported)
string(TOUPPER "${CMAKE_BUILD_TYPE}" _type)
set(_compile " ${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS_${_type}} ${CMAKE_CXX_FLAGS_${_type}} ")
set(_link " ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${_type}} ${CMAKE_SHARED_LINKER_FLAGS_${_type}} ")
set(_c_cxx "$<COMPILE_LANGUAGE:C,CXX>")

if(NOT _compile MATCHES "-f(no-)?stack-protector")
  add_compile_options("$<${_c_cxx}:-fstack-protector-strong>")
  list(APPEND VUD_HARDENING stack-protector)
endif()

# FORTIFY needs the optimiser (glibc warns without it), and the sanitizers'
# checks of the same calls miss the fortified ones: left out with them.
string(REGEX MATCHALL "[ ]-O[^ ]*" _levels "${_compile}")
list(POP_BACK _levels _level)
if(_level AND NOT _level STREQUAL " -O0" AND NOT _compile MATCHES "_FORTIFY_SOURCE" AND
   NOT _compile MATCHES "-fsanitize=[^ ]*address" AND NOT VUD_FUZZ)
  # Undefined first: a compiler that defines it already (another level)
  # would warn of the redefinition in every file.
  add_compile_options("$<${_c_cxx}:-U_FORTIFY_SOURCE>" "$<${_c_cxx}:-D_FORTIFY_SOURCE=2>")
  list(APPEND VUD_HARDENING fortify)
endif()

foreach(_feature stack-clash-protection cf-protection)
  string(MAKE_C_IDENTIFIER "VUD_HAVE_${_feature}" _have)
  if(NOT _compile MATCHES "-f(no-)?${_feature}")
    check_c_compiler_flag(-f${_feature} ${_have})
    if(${_have})
      add_compile_options("$<${_c_cxx}:-f${_feature}>")
      string(REGEX REPLACE "-protection$" "" _short ${_feature})
      list(APPEND VUD_HARDENING ${_short})
    endif()
  endif()
endforeach()

if(NOT "${_compile}${_link}" MATCHES " -(no-)?pie | -f(no-)?(pie|PIE|pic|PIC) | -static ")
  check_pie_supported(LANGUAGES C CXX)
  if(CMAKE_C_LINK_PIE_SUPPORTED AND CMAKE_CXX_LINK_PIE_SUPPORTED)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    list(APPEND VUD_HARDENING pie)
  endif()
endif()

if(NOT _link MATCHES "(no)?relro")
  add_link_options(LINKER:-z,relro)
  list(APPEND VUD_HARDENING relro)
endif()
if(NOT _link MATCHES "-z[ ,]*(now|lazy)")
  add_link_options(LINKER:-z,now)
  list(APPEND VUD_HARDENING now)
endif()

message(STATUS "Hardening: ${VUD_HARDENING}")
