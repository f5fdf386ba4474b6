# ZELVO's own code: one static library per floor, each linking the floors it
# may use (cmake/ZelvoFloors.cmake), so that what a floor may reach is
# declared in one place. Each folder is globbed so that adding a class means
# adding its two files, nothing else.
include(cmake/ZelvoFloors.cmake)

# An include that leaves its floor stops the configuration; the test
# "app.FloorCheck" runs the same check.
zelvo_floor_violations("${PROJECT_SOURCE_DIR}" zelvo_violations)
if(zelvo_violations)
  list(JOIN zelvo_violations "\n  " zelvo_violation_text)
  message(FATAL_ERROR "Includes from a floor above or beside their own:\n  ${zelvo_violation_text}")
endif()

# The system libraries each floor uses itself.
set(ZELVO_FLOOR_SYSTEM_core "")
set(ZELVO_FLOOR_SYSTEM_library PkgConfig::ZELVO_SQLITE)
set(ZELVO_FLOOR_SYSTEM_metadata PkgConfig::ZELVO_TAGLIB PkgConfig::ZELVO_FFMPEG)
set(ZELVO_FLOOR_SYSTEM_decode PkgConfig::ZELVO_MPG123 PkgConfig::ZELVO_FFMPEG PkgConfig::ZELVO_FLAC)
set(ZELVO_FLOOR_SYSTEM_analysis PkgConfig::ZELVO_EBUR128)
set(ZELVO_FLOOR_SYSTEM_online PkgConfig::ZELVO_SECRET)
set(ZELVO_FLOOR_SYSTEM_cd PkgConfig::ZELVO_CDIO PkgConfig::ZELVO_FFMPEG PkgConfig::ZELVO_SDBUS)
set(ZELVO_FLOOR_SYSTEM_playback PkgConfig::ZELVO_RUBBERBAND PkgConfig::ZELVO_SDBUS)
set(ZELVO_FLOOR_SYSTEM_ui PkgConfig::ZELVO_SDBUS)
set(ZELVO_FLOOR_SYSTEM_app "")

foreach(floor ${ZELVO_FLOORS})
  file(GLOB floor_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/${floor}/*.cpp" "${PROJECT_SOURCE_DIR}/${floor}/*.h")
  # The application object and entry point belong to the program alone.
  list(FILTER floor_sources EXCLUDE REGEX "/app/(Main|Application)\\.(cpp|h)$")
  set(target zelvo_${floor})
  add_library(${target} STATIC ${floor_sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  set(uses "")
  foreach(used ${ZELVO_FLOOR_USES_${floor}})
    list(APPEND uses zelvo_${used})
  endforeach()
  if(NOT uses)
    set(uses zelvo_juce)
  endif()
  target_link_libraries(${target} PUBLIC ${uses} ${ZELVO_FLOOR_SYSTEM_${floor}})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endforeach()

# Embedded fonts and images, when present.
file(GLOB ZELVO_RESOURCE_FILES CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/resources/*.ttf"
  "${PROJECT_SOURCE_DIR}/resources/*.otf"
  "${PROJECT_SOURCE_DIR}/resources/*.png")
if(ZELVO_RESOURCE_FILES)
  juce_add_binary_data(zelvo_resources
    NAMESPACE BinaryData
    HEADER_NAME BinaryData.h
    SOURCES ${ZELVO_RESOURCE_FILES})
  set_target_properties(zelvo_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()

# The pages paint with the embedded fonts and icon.
if(TARGET zelvo_resources)
  target_link_libraries(zelvo_ui PUBLIC zelvo_resources)
endif()

# The program.
add_executable(zelvo
  "${PROJECT_SOURCE_DIR}/app/Main.cpp"
  "${PROJECT_SOURCE_DIR}/app/Application.cpp"
  "${PROJECT_SOURCE_DIR}/app/Application.h")
target_link_libraries(zelvo PRIVATE zelvo_app)
set_target_properties(zelvo PROPERTIES
  OUTPUT_NAME zelvo
  RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

# cmake --install: the program, its desktop entry (so that desktops list it,
# open music files with it and show its icon beside its media controls), the
# icon at the sizes icon themes look for, the description software centres
# show and the manual page.
include(GNUInstallDirs)
install(TARGETS zelvo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/resources/zelvo.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/resources/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${PROJECT_SOURCE_DIR}/resources/package/org.zelvo.zelvo.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${PROJECT_SOURCE_DIR}/resources/package/zelvo.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
