# System libraries, all from Debian packages.
pkg_check_modules(ZELVO_DEPS REQUIRED IMPORTED_TARGET
  sqlite3
  taglib
  libmpg123
  rubberband
  libavformat libavcodec libswresample libavutil
  libcdio libcdio_cdda libcdio_paranoia
  sdbus-c++
  libsecret-1
)

# Debian's JUCE uses the system codecs, curl, ALSA and FreeType instead of its
# bundled copies, so they have to be linked explicitly.
pkg_check_modules(ZELVO_JUCE_SYSTEM REQUIRED IMPORTED_TARGET
  flac vorbis vorbisfile vorbisenc ogg libcurl alsa freetype2 libpng zlib libjpeg
  x11 xext xrandr xinerama xcursor
)
