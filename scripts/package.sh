#!/usr/bin/env bash
# Installs what is missing, builds a Release and a Debian package of it:
#
#   bash scripts/package.sh [output folder]
#   bash scripts/package.sh --prebuilt [output folder]
#
# The package (zelvo_<version>_<arch>.deb) goes to the output folder, dist/ in
# the repository by default, and its path is the last line printed. The build
# folder is $ZELVO_BUILD_DIR (build/ by default); with --prebuilt the program
# already built there is packaged as it is, without building again or
# installing anything.
set -euo pipefail
caller="$PWD"
cd "$(dirname "$0")/.."
root="$PWD"
umask 022

prebuilt=0
if [ "${1:-}" = "--prebuilt" ]; then
  prebuilt=1
  shift
fi
# An output folder given is taken from where the script was started.
output="${1:-$root/dist}"
case "$output" in /*) ;; *) output="$caller/$output" ;; esac
build="${ZELVO_BUILD_DIR:-build}"
maintainer="${ZELVO_PACKAGE_MAINTAINER:-ZELVO developers <maintainers@zelvo.invalid>}"

if [ "$prebuilt" -eq 0 ]; then
  bash scripts/install-deps.sh
  ZELVO_BUILD_DIR="$build" bash scripts/build.sh -DZELVO_BUILD_TESTS=OFF -DZELVO_BUILD_BENCHMARKS=OFF
fi
case "$build" in /*) ;; *) build="$root/$build" ;; esac
if [ ! -x "$build/bin/zelvo" ] || [ ! -f "$build/CMakeCache.txt" ]; then
  echo "package.sh: no built program in $build (bin/zelvo); build first or drop --prebuilt" >&2
  exit 1
fi

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
if [ -z "$version" ]; then
  echo "package.sh: $build/CMakeCache.txt names no project version" >&2
  exit 1
fi
arch="$(dpkg --print-architecture)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Laid out as a Debian source tree would be, where dpkg-shlibdeps expects it.
stage="$work/debian/zelvo"

# The install rules decide what goes where; the package only adds what
# Debian asks of every package.
DESTDIR="$stage" cmake --install "$build" --prefix /usr > "$work/install.log" \
  || { cat "$work/install.log" >&2; exit 1; }

strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/usr/bin/zelvo"
gzip -9n "$stage/usr/share/man/man1/zelvo.1"

# Reproducible: the changelog's date is the last commit's, not the build's.
when="$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)"
doc="$stage/usr/share/doc/zelvo"
mkdir -p "$doc"
{
  cat resources/package/copyright
  echo
  echo "License: OFL-1.1"
  sed -e 's/[[:space:]]*$//' -e 's/^$/./' -e 's/^/ /' resources/Poppins-OFL.txt
} > "$doc/copyright"
{
  echo "zelvo ($version) unstable; urgency=medium"
  echo
  echo "  * Built from the ZELVO repository."
  echo
  echo " -- $maintainer  $(LC_ALL=C date -R -u -d "@$when")"
} | gzip -9n > "$doc/changelog.gz"

mkdir -p "$stage/DEBIAN"
printf 'Source: zelvo\n\nPackage: zelvo\nArchitecture: any\n' > "$work/debian/control"
depends="$(cd "$work" && dpkg-shlibdeps -O debian/zelvo/usr/bin/zelvo | sed -n 's/^shlibs:Depends=//p')"
if [ -z "$depends" ]; then
  echo "package.sh: dpkg-shlibdeps found no dependencies for the program" >&2
  exit 1
fi
# The framework opens its X11 libraries at run time, so the binary does not
# name them and dpkg-shlibdeps cannot see them.
for library in libx11-6 libxext6 libxcursor1 libxinerama1 libxrender1 libxrandr2; do
  case ", $depends," in *", $library "* | *", $library,"*) ;; *) depends="$depends, $library" ;; esac
done

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/bin/zelvo"
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"

cat > "$stage/DEBIAN/control" <<EOF
Package: zelvo
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Recommends: xdg-utils
Section: sound
Priority: optional
Description: music library and player
 ZELVO scans music folders into one library and shows it by song, artist,
 album and playlist. It plays through a queue with shuffle and repeat, a
 ten-band equaliser, a speed control with keylock and a waveform seek bar,
 and works out each song's tempo and key in the background.
 .
 It shows synced lyrics, finds missing covers, scrobbles to Last.fm, rips
 audio CDs to FLAC or AAC and edits tags and covers.
EOF

mkdir -p "$output"
deb="$(cd "$output" && pwd)/zelvo_${version}_${arch}.deb"
dpkg-deb --root-owner-group --build "$stage" "$deb" > /dev/null
echo "$deb"
