# A program that defines a function or variable which a static library it
# links defines as well links or not by chance: the linker takes the
# library's member, and with it the second definition, as soon as anything
# else in the member is wanted, and what else it holds (an out-of-line copy
# of an inline function) depends on the optimiser. So one build type links
# and another fails. vud_link_check_manifest() lists every program of the
# build with its own objects and the static libraries of ours it links,
# directly or not; scripts/check-link-symbols.sh compares their definitions,
# whatever the build type. A program whose property VUD_LINK_CHECK_SKIP
# gives a reason is listed with it and not checked.

# The static libraries of ours that `target` links, directly or through others.
function(_vud_linked_static_libraries target out)
  set(found "")
  set(seen ${target})
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    set(deps "")
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(d ${t} ${prop})
      if(d)
        list(APPEND deps ${d})
      endif()
    endforeach()
    foreach(d ${deps})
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
        list(APPEND queue ${d})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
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
# "object PATH" per object of its own and "library PATH" per static library,
# or "skip REASON".
# Called once every target exists (deferred to the end of the top folder).
function(vud_link_check_manifest)
  _vud_executables(${CMAKE_SOURCE_DIR} programs)
  set(content "")
  foreach(p ${programs})
    _vud_linked_static_libraries(${p} libs)
    get_target_property(skip ${p} VUD_LINK_CHECK_SKIP)
    if(skip)
      string(APPEND content "program ${p}\nskip ${skip}\n")
      continue()
    endif()
    string(APPEND content "program ${p}\n"
      "$<$<BOOL:$<TARGET_OBJECTS:${p}>>:object $<JOIN:$<TARGET_OBJECTS:${p}>,\nobject >\n>")
    foreach(l ${libs})
      string(APPEND content "library $<TARGET_FILE:${l}>\n")
    endforeach()
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/link_check.txt CONTENT "${content}")
endfunction()
