# System libraries, all from Debian packages, one imported target per floor
# that uses them so that each floor links only what it needs.
pkg_check_modules(ZELVO_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ZELVO_TAGLIB REQUIRED IMPORTED_TARGET taglib)
pkg_check_modules(ZELVO_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
# libFLAC for FLAC in Ogg, which seeks to the exact frame where FFmpeg does not.
pkg_check_modules(ZELVO_FLAC REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(ZELVO_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
pkg_check_modules(ZELVO_RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)
pkg_check_modules(ZELVO_CDIO REQUIRED IMPORTED_TARGET libcdio libcdio_cdda libcdio_paranoia)
pkg_check_modules(ZELVO_SDBUS REQUIRED IMPORTED_TARGET sdbus-c++)
pkg_check_modules(ZELVO_SECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(ZELVO_EBUR128 REQUIRED IMPORTED_TARGET libebur128)

# Debian's JUCE uses the system codecs, curl, ALSA and FreeType instead of its
# bundled copies, so they have to be linked explicitly.
pkg_check_modules(ZELVO_JUCE_SYSTEM REQUIRED IMPORTED_TARGET
  flac vorbis vorbisfile vorbisenc ogg libcurl alsa freetype2 libpng zlib libjpeg
  x11 xext xrandr xinerama xcursor
)
