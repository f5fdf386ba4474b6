# The JUCE modules compile once into this static library; the program, the
# tests and the benchmarks all link it.
add_library(zelvo_juce STATIC)

target_link_libraries(zelvo_juce
  PRIVATE
    juce::juce_core
    juce::juce_data_structures
    juce::juce_events
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_utils
    juce::juce_audio_processors
    juce::juce_dsp
    juce::juce_cryptography
  PUBLIC
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags
    PkgConfig::ZELVO_JUCE_SYSTEM
    Threads::Threads
    ${CMAKE_DL_LIBS}
    rt
)

target_compile_definitions(zelvo_juce
  PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_ALSA=1
    JUCE_JACK=0
    JUCE_USE_XINERAMA=1
    JUCE_USE_XRANDR=1
    JUCE_USE_XCURSOR=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_PLUGINHOST_VST3=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_APPLICATION_NAME_STRING="ZELVO"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}"
)

set_target_properties(zelvo_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
if(ZELVO_JUCE_SANITIZE_OPTIONS)
  target_compile_options(zelvo_juce PRIVATE ${ZELVO_JUCE_SANITIZE_OPTIONS})
endif()

# Consumers see the module headers and the definitions above.
target_include_directories(zelvo_juce
  INTERFACE $<TARGET_PROPERTY:zelvo_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(zelvo_juce
  INTERFACE $<TARGET_PROPERTY:zelvo_juce,COMPILE_DEFINITIONS>)
