#!/usr/bin/env bash
# Cross-builds the libraries that Debian ships no MinGW package of, from Debian's own source
# packages: FFTW (single precision, with its planner lock) for the analysers and the
# framework's FFT, libpng and libjpeg for the framework's image codecs (the Debian framework
# modules leave out their bundled copies). Static libraries only, and nothing else of the
# packages (no programs, tests or documentation).
#
# The result is kept per machine in ${XDG_CACHE_HOME:-~/.cache}/trelvik/win-deps/<key>, the key
# a hash of this script, the tool chain file, the compiler and the source package versions
# apt knows, so that every clone on the machine builds them once. An entry is built in a
# folder of its own and renamed into place when complete: a half-built one is never used.
# Usage: deps.sh <deps folder> <jobs> <toolchain file>. The deps folder gets a copy.
set -euo pipefail

out=$(realpath -m "$1")
jobs=${2:-4}
toolchain=$(realpath "$3")
host=x86_64-w64-mingw32
packages="fftw3 libpng1.6 libjpeg-turbo"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

key=$( { cat "$0" "$toolchain"; $host-gcc-posix --version | head -1
         for p in $packages; do echo "$p"; apt-cache showsrc "$p" | sed -n 's/^Version: //p' | sort -V; done
       } | sha256sum | cut -c1-16)
if [ "$(cat "$out/key" 2>/dev/null)" = "$key" ]; then
  echo "deps ready in $out"
  exit 0
fi

cache=${XDG_CACHE_HOME:-$HOME/.cache}/trelvik/win-deps
entry=$cache/$key
mkdir -p "$cache"

# apt-get source unpacks into the current folder (Debian's patches applied); the folder is
# found by the package name. The newest version first: a mirror that lacks it may still hold
# an older one.
fetch() {
  local package=$1 src=$2 folder versions version
  for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -r -V); do
    if (cd "$src" && apt-get source --download-only "$package=$version" >/dev/null 2>&1); then
      (cd "$src" && dpkg-source --no-check -x "${package}_${version#*:}.dsc" >/dev/null)
      break
    fi
  done
  folder=$(find "$src" -maxdepth 1 -type d -name "$package-*" | head -1)
  [ -n "$folder" ] || { echo "no source package $package (is there a deb-src entry?)" >&2; exit 1; }
  echo "$folder"
}

# One library: configured with the tool chain, only the named target built, installed into
# the prefix by the given commands.
cmakeBuild() {
  local dir=$1 target=$2
  shift 2
  cmake "${generator[@]}" -S "$dir" -B "$dir/build-win" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DTRELVIK_WINDOWS_DEPS="$prefix" \
    ${launcher:+-DCMAKE_C_COMPILER_LAUNCHER="$launcher"} "$@" >"$dir/build-win.log" 2>&1 \
    || { tail -40 "$dir/build-win.log" >&2; return 1; }
  cmake --build "$dir/build-win" -j "$jobs" --target "$target" >>"$dir/build-win.log" 2>&1 \
    || { tail -40 "$dir/build-win.log" >&2; return 1; }
}

build() {
  local work=$1 dir
  prefix=$work/prefix
  mkdir -p "$work/src" "$prefix/include" "$prefix/lib"
  # The compiler cache sees the same paths below any build folder of an entry.
  launcher=$(command -v ccache || true)
  export CCACHE_BASEDIR=$work CCACHE_NOHASHDIR=1

  # FFTW through its own CMake build, which compiles the library alone (the autotools one
  # takes twice as long here). SSE2 only: the AVX codelets double the build time. The
  # planner lock (fftwf_make_planner_thread_safe) comes from the threads part, combined
  # into libfftw3f.a. The aligned allocation is FFTW's own, as configure picks for Windows,
  # and the version string is the package's (its CMake file still names the one before).
  dir=$(fetch fftw3 "$work/src")
  sed -i "s/^set (FFTW_VERSION .*)/set (FFTW_VERSION ${dir##*/fftw3-})/" "$dir/CMakeLists.txt"
  cmakeBuild "$dir" fftw3f -DCMAKE_C_FLAGS=-DWITH_OUR_MALLOC -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF \
    -DENABLE_FLOAT=ON -DENABLE_SSE2=ON -DENABLE_THREADS=ON -DWITH_COMBINED_THREADS=ON -DDISABLE_FORTRAN=ON
  cp "$dir/build-win/libfftw3f.a" "$prefix/lib/"
  cp "$dir/api/fftw3.h" "$prefix/include/"
  echo "  fftw3 ready after ${SECONDS} s"

  dir=$(fetch libpng1.6 "$work/src")
  cmakeBuild "$dir" png_static -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
  cp "$dir/build-win/libpng16.a" "$prefix/lib/"
  cp "$dir/png.h" "$dir/pngconf.h" "$dir/build-win/pnglibconf.h" "$prefix/include/"
  echo "  libpng1.6 ready after ${SECONDS} s"

  dir=$(fetch libjpeg-turbo "$work/src")
  cmakeBuild "$dir" jpeg-static -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JPEG8=ON
  cp "$dir/build-win/libjpeg.a" "$prefix/lib/"
  # The framework's loader reads these headers inside a namespace of its own and asks for
  # the internals (Debian ships jpegint.h too), and takes `boolean` from that namespace:
  # declare it there even when the Windows headers already have (the same unsigned char).
  cp "$dir/jpeglib.h" "$dir/jerror.h" "$dir/jmorecfg.h" "$dir/jpegint.h" "$dir/build-win/jconfig.h" "$prefix/include/"
  sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1   /* boolean: unsigned char, as with the Windows headers */|' "$prefix/include/jconfig.h"
  echo "  libjpeg-turbo ready after ${SECONDS} s"
}

if [ ! -d "$entry" ]; then
  work=$(mktemp -d "$cache/.$key.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  echo "building the Windows libraries into $entry"
  build "$work"
  # Another build of the same key may have finished first: then its entry stands.
  mv -T "$work/prefix" "$entry" 2>/dev/null || [ -d "$entry" ]
fi

mkdir -p "$(dirname "$out")"
rm -rf "$out.tmp"
cp -a "$entry" "$out.tmp"
echo "$key" > "$out.tmp/key"
rm -rf "$out"
mv -T "$out.tmp" "$out"
echo "deps ready in $out (from $entry)"
