# Reads the #include lines of src/ and fails on an arrow against the layers of docs/layers.md:
# a folder includes only folders of lower layers (and itself). Also fails when src/game names a
# loader, loop or physics-internal call that game code must not use.
#   cmake -DSOURCE_DIR=<repo> -P check_layers.cmake

cmake_minimum_required(VERSION 3.25)

# Layer of each folder, lowest first (docs/layers.md draws them).
set(layer_core 0)
set(layer_input 1)
set(layer_scene 1)
set(layer_media 2)
set(layer_physics 3)
set(layer_nav 4)
set(layer_runtime 5)
set(layer_level 6)
set(layer_flow 7)
set(layer_game 8)
set(layer_app 9)

# Headers of the engine's own side that game code does not include: the driver of a world (input
# source, added modules) and the physics layer's simulation.
set(engine_only_headers "platform/runtime/world_driver.h" "platform/physics/backend.h")

# Calls of the loader and the frame loop, and physics internals, that game code does not make.
set(engine_only_calls
  "add_to_scene *\\(" "copy_as_template *\\(" "discard_template *\\(" "reparent *\\("
  "component_enabled_changed *\\(" "schedule_wait *\\(" "set_input_source *\\(" "add_module *<"
  "add_world_module *<" "backend\\(\\)" "wheel_slot" "grounded_" "physics_detail::" "world_driver")

function(folder_of path out)
  if(path MATCHES "^platform/([a-z_]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  elseif(path MATCHES "^(game|app)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(faults "")
foreach(file IN LISTS sources)
  folder_of("${file}" from)
  if(from STREQUAL "" OR NOT DEFINED layer_${from})
    string(APPEND faults "\n  ${file}: a folder without a layer (add it to docs/layers.md and this check)")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${file}" includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" target "${line}")
    folder_of("${target}" to)
    if(from STREQUAL "game" AND target IN_LIST engine_only_headers)
      string(APPEND faults "\n  ${file} -> ${target}: the engine's own header, not for game code")
    endif()
    if(to STREQUAL "" OR to STREQUAL from)
      continue()
    endif()
    if(NOT DEFINED layer_${to})
      string(APPEND faults "\n  ${file} -> ${target}: a folder without a layer")
    elseif(NOT layer_${to} LESS layer_${from})
      string(APPEND faults "\n  ${file} -> ${target}: ${from} (layer ${layer_${from}}) includes ${to} (layer ${layer_${to}})")
    endif()
  endforeach()
  if(from STREQUAL "game")
    file(READ "${SOURCE_DIR}/src/${file}" text)
    foreach(call IN LISTS engine_only_calls)
      if(text MATCHES "${call}")
        string(APPEND faults "\n  ${file}: game code uses ${call}, which is the engine's own")
      endif()
    endforeach()
  endif()
endforeach()
if(NOT faults STREQUAL "")
  message(FATAL_ERROR "Includes against the layers of docs/layers.md:${faults}")
endif()
list(LENGTH sources count)
message(STATUS "layers: ${count} files, every include follows the layers")
