# A program that defines a function or variable which a static library it
# links defines as well links or not by chance: the linker takes the
# library's member, and with it the second definition, as soon as anything
# else in the member is wanted, and what else it holds (an out-of-line copy
# of an inline function) depends on the optimiser. So one build type links
# and another fails. vud_link_check_manifest() lists every program of the
# build with its own objects and the static libraries of ours it links,
# directly or not; scripts/check-link-symbols.sh compares their definitions,
# whatever the build type. A test whose stand-ins take the place of whole
# source files of ours links a library set without them instead
# (vud_link_without).

# The static libraries of ours among `items` and all they link.
function(vud_static_libraries out)
  set(found "")
  set(seen "")
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue d)
    # A static library's private dependencies come as $<LINK_ONLY:name>.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
    if(NOT TARGET "${d}" OR d IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${d})
    get_target_property(aliased ${d} ALIASED_TARGET)
    get_target_property(imported ${d} IMPORTED)
    if(aliased OR imported)
      continue()
    endif()
    get_target_property(type ${d} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND found ${d})
    endif()
    if(type MATCHES "^(STATIC|INTERFACE)_LIBRARY$")
      get_target_property(deps ${d} INTERFACE_LINK_LIBRARIES)
      if(deps)
        list(APPEND queue ${deps})
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Links `target` with the libraries `libs` but for the source files `files`
# (paths from the top folder), whose definitions the target's own stand-ins
# take over: a library that holds one of them, or links one that does, comes
# in as its other objects, every other library as itself. So no library
# that the target links defines what the stand-ins define.
function(vud_link_without target)
  cmake_parse_arguments(W "" "" "LIBS;FILES" ${ARGN})
  vud_static_libraries(all ${W_LIBS})
  # The libraries that hold a file, and the objects it compiles to.
  set(holders "")
  set(objects "")
  foreach(f ${W_FILES})
    set(holder "")
    foreach(lib ${all})
      get_target_property(dir ${lib} SOURCE_DIR)
      get_target_property(sources ${lib} SOURCES)
      foreach(s ${sources})
        get_filename_component(s "${s}" ABSOLUTE BASE_DIR "${dir}")
        if(s STREQUAL "${CMAKE_SOURCE_DIR}/${f}")
          set(holder ${lib})
          file(RELATIVE_PATH rel "${dir}" "${s}")
          string(REPLACE "." "[.]" rel "${rel}")
          list(APPEND objects "/CMakeFiles/${lib}[.]dir/([.]/)?${rel}[.]o")
        endif()
      endforeach()
    endforeach()
    if(NOT holder)
      message(FATAL_ERROR "vud_link_without(${target}): no library it links holds ${f}")
    endif()
    list(APPEND holders ${holder})
  endforeach()
  list(JOIN objects "|" leave_out)
  foreach(lib ${all})
    vud_static_libraries(below ${lib})
    set(takes_objects FALSE)
    foreach(h ${holders})
      if(h IN_LIST below)
        set(takes_objects TRUE)
      endif()
    endforeach()
    if(takes_objects)
      target_sources(${target} PRIVATE $<FILTER:$<TARGET_OBJECTS:${lib}>,EXCLUDE,${leave_out}>)
      target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
      add_dependencies(${target} ${lib})
      # What the library links besides libraries of ours (system libraries).
      get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
      foreach(d ${deps})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
        if(NOT TARGET "${d}")
          target_link_libraries(${target} PRIVATE ${d})
        endif()
      endforeach()
    else()
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
endfunction()

function(_vud_executables dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(found "")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(s ${subdirs})
    _vud_executables(${s} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Writes BUILD/link_check.txt: for each program a line "program NAME", then
# "object PATH" per object of its own and "library PATH" per static library.
# Called once every target exists (deferred to the end of the top folder).
function(vud_link_check_manifest)
  _vud_executables(${CMAKE_SOURCE_DIR} programs)
  set(content "")
  foreach(p ${programs})
    get_target_property(linked ${p} LINK_LIBRARIES)
    if(NOT linked)
      set(linked "")
    endif()
    vud_static_libraries(libs ${linked})
    string(APPEND content "program ${p}\n"
      "$<$<BOOL:$<TARGET_OBJECTS:${p}>>:object $<JOIN:$<TARGET_OBJECTS:${p}>,\nobject >\n>")
    foreach(l ${libs})
      string(APPEND content "library $<TARGET_FILE:${l}>\n")
    endforeach()
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/link_check.txt CONTENT "${content}")
endfunction()
