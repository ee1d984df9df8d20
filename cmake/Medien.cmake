# Embeds every file under medien/ into the program: one assembler file with
# .incbin per resource and a table of their names (relative to the source root).
file(GLOB_RECURSE VUD_MEDIEN_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/medien/*.jpg ${CMAKE_SOURCE_DIR}/medien/*.png ${CMAKE_SOURCE_DIR}/medien/*.ogg)
# The icons are the desktop's, installed beside the game (CMakeLists.txt).
list(FILTER VUD_MEDIEN_FILES EXCLUDE REGEX "/medien/icons/")
list(SORT VUD_MEDIEN_FILES)

set(_asm "${CMAKE_BINARY_DIR}/medien/medien_blobs.S")
set(_tab "${CMAKE_BINARY_DIR}/medien/medien_table.cpp")
set(_asm_text "\t.section .rodata\n")
set(_decl "")
set(_rows "")
set(_i 0)
foreach(f ${VUD_MEDIEN_FILES})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
  string(APPEND _asm_text "\t.balign 16\n\t.global vud_blob_${_i}\nvud_blob_${_i}:\n\t.incbin \"${f}\"\n\t.global vud_blob_${_i}_end\nvud_blob_${_i}_end:\n\t.byte 0\n")
  string(APPEND _decl "extern \"C\" const unsigned char vud_blob_${_i}[], vud_blob_${_i}_end[];\n")
  string(APPEND _rows "  {\"${rel}\", vud_blob_${_i}, static_cast<std::size_t>(vud_blob_${_i}_end - vud_blob_${_i})},\n")
  math(EXPR _i "${_i} + 1")
endforeach()
string(APPEND _asm_text "\t.section .note.GNU-stack,\"\",@progbits\n")
if(_rows STREQUAL "")
  set(_rows "  {nullptr, nullptr, 0},\n")
  set(_count 0)
else()
  set(_count ${_i})
endif()
file(CONFIGURE OUTPUT ${_asm} CONTENT "${_asm_text}")
file(CONFIGURE OUTPUT ${_tab} CONTENT "// Generated from medien/ at configure time.
#include \"platform/embedded.h\"
${_decl}
namespace {
const plat::EmbeddedFile kFiles[] = {
${_rows}};
}
std::span<const plat::EmbeddedFile> plat::EmbeddedFiles() { return {kFiles, ${_count}}; }
")
add_library(vud_medien STATIC ${_asm} ${_tab})
set_source_files_properties(${_asm} PROPERTIES OBJECT_DEPENDS "${VUD_MEDIEN_FILES}")
target_include_directories(vud_medien PUBLIC ${CMAKE_SOURCE_DIR}/platform/include)
