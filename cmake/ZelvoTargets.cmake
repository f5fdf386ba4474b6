# ZELVO's own code. Each subsystem folder is globbed so that adding a class
# means adding its two files, nothing else.

set(ZELVO_CORE_DIRS library metadata playback analysis online cd)

set(ZELVO_CORE_SOURCES)
foreach(dir app ${ZELVO_CORE_DIRS})
  file(GLOB dir_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.h")
  list(APPEND ZELVO_CORE_SOURCES ${dir_sources})
endforeach()
# The application object and entry point belong to the program alone.
list(FILTER ZELVO_CORE_SOURCES EXCLUDE REGEX "/app/(Main|Application)\\.(cpp|h)$")

# Non-GUI code: application shell helpers, library, metadata, playback,
# analysis, online services and CD import.
add_library(zelvo_core STATIC ${ZELVO_CORE_SOURCES})
target_include_directories(zelvo_core PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(zelvo_core PUBLIC zelvo_juce PkgConfig::ZELVO_DEPS)
set_target_properties(zelvo_core PROPERTIES POSITION_INDEPENDENT_CODE ON)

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

# The user interface.
file(GLOB ZELVO_UI_SOURCES CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/ui/*.cpp" "${PROJECT_SOURCE_DIR}/ui/*.h")
if(ZELVO_UI_SOURCES)
  add_library(zelvo_ui STATIC ${ZELVO_UI_SOURCES})
  target_link_libraries(zelvo_ui PUBLIC zelvo_core)
  if(TARGET zelvo_resources)
    target_link_libraries(zelvo_ui PUBLIC zelvo_resources)
  endif()
else()
  add_library(zelvo_ui INTERFACE)
  target_link_libraries(zelvo_ui INTERFACE zelvo_core)
endif()

# The program.
add_executable(zelvo
  "${PROJECT_SOURCE_DIR}/app/Main.cpp"
  "${PROJECT_SOURCE_DIR}/app/Application.cpp"
  "${PROJECT_SOURCE_DIR}/app/Application.h")
target_link_libraries(zelvo PRIVATE zelvo_ui)
set_target_properties(zelvo PROPERTIES
  OUTPUT_NAME zelvo
  RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

# cmake --install: the program, its desktop entry (so that desktops list it,
# open music files with it and show its icon beside its media controls) and
# the icon at the sizes icon themes look for.
include(GNUInstallDirs)
install(TARGETS zelvo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/resources/zelvo.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/resources/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
