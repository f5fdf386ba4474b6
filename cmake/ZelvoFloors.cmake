# The floors of ZELVO's code, bottom to top, and the floors each may use
# directly. A floor may include from the floors it names and from what those
# use in turn, never from one above it or beside it that it does not name.
# Both the build (ZelvoTargets.cmake) and the include check
# (ZelvoFloorCheck.cmake) read this list.
set(ZELVO_FLOORS core library metadata decode analysis online cd playback ui app)

set(ZELVO_FLOOR_USES_core "")
set(ZELVO_FLOOR_USES_library core)
set(ZELVO_FLOOR_USES_metadata library)
set(ZELVO_FLOOR_USES_decode metadata)
set(ZELVO_FLOOR_USES_analysis decode)
set(ZELVO_FLOOR_USES_online metadata)
set(ZELVO_FLOOR_USES_cd online decode)
set(ZELVO_FLOOR_USES_playback analysis online)
set(ZELVO_FLOOR_USES_ui playback cd)
set(ZELVO_FLOOR_USES_app ui)

# Every floor that `floor` may reach, itself included, into `out`.
function(zelvo_floor_reach floor out)
  set(reach ${floor})
  set(pending ${ZELVO_FLOOR_USES_${floor}})
  while(pending)
    list(POP_FRONT pending next)
    if(NOT next IN_LIST reach)
      list(APPEND reach ${next})
      list(APPEND pending ${ZELVO_FLOOR_USES_${next}})
    endif()
  endwhile()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# Every include of ZELVO's own headers under `root` that leaves the reach of
# its file's floor, one "file: include" line each, into `out`.
function(zelvo_floor_violations root out)
  set(found "")
  foreach(floor ${ZELVO_FLOORS})
    zelvo_floor_reach(${floor} reach)
    file(GLOB files "${root}/${floor}/*.cpp" "${root}/${floor}/*.h")
    foreach(file ${files})
      file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_]+/")
      foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z_]+)/.*$" "\\1" target "${line}")
        if(target IN_LIST ZELVO_FLOORS AND NOT target IN_LIST reach)
          file(RELATIVE_PATH relative "${root}" "${file}")
          string(STRIP "${line}" line)
          list(APPEND found "${relative} (${floor}): ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
