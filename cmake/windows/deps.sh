#!/usr/bin/env bash
# Cross-builds, once, the libraries that Debian ships no MinGW package of, from Debian's
# own source packages: FFTW (single precision) for the framework's FFT, libpng and libjpeg
# for its image codecs (the Debian framework modules leave out their bundled copies).
# Usage: deps.sh <prefix> <jobs> <toolchain file>. Static libraries only.
set -euo pipefail

prefix=$(realpath -m "$1")
jobs=${2:-4}
toolchain=$(realpath "$3")
host=x86_64-w64-mingw32
src="$prefix/src"
mkdir -p "$src"

export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib RC=$host-windres
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=
export CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"

# apt-get source unpacks into the current folder; the folder is found by the package name.
fetch() {
  local package=$1
  local folder
  folder=$(find "$src" -maxdepth 1 -type d -name "$package-*" | head -1)
  if [ -z "$folder" ]; then
    # The newest version first; a mirror that lacks it may still hold an older one.
    local versions version
    versions=$(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -r -V)
    for version in $versions; do
      if (cd "$src" && apt-get source --download-only "$package=$version" >/dev/null 2>&1); then
        (cd "$src" && dpkg-source --no-check -x "${package}_${version#*:}.dsc" >/dev/null)
        break
      fi
    done
    folder=$(find "$src" -maxdepth 1 -type d -name "$package-*" | head -1)
    [ -n "$folder" ] || { echo "no source package $package (is there a deb-src entry?)" >&2; exit 1; }
  fi
  echo "$folder"
}

if [ ! -f "$prefix/lib/libfftw3f.a" ]; then
  dir=$(fetch fftw3)
  mkdir -p "$dir/build-win" && cd "$dir/build-win"
  ../configure --host=$host --prefix="$prefix" --enable-float --enable-sse2 --enable-avx \
    --disable-shared --enable-static --disable-fortran --disable-doc --with-our-malloc --disable-dependency-tracking >/dev/null
  make -j"$jobs" >/dev/null
  make install >/dev/null
fi

if [ ! -f "$prefix/lib/libpng16.a" ]; then
  dir=$(fetch libpng1.6)
  mkdir -p "$dir/build-win" && cd "$dir/build-win"
  ../configure --host=$host --prefix="$prefix" --disable-shared --enable-static --disable-dependency-tracking >/dev/null
  make -j"$jobs" >/dev/null
  make install >/dev/null
fi

if [ ! -f "$prefix/lib/libjpeg.a" ]; then
  dir=$(fetch libjpeg-turbo)
  cmake -S "$dir" -B "$dir/build-win" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JPEG8=ON -DTRELVIK_WINDOWS_DEPS="$prefix" >/dev/null
  cmake --build "$dir/build-win" -j "$jobs" >/dev/null
  cmake --install "$dir/build-win" >/dev/null
  # The framework's loader reads these headers inside a namespace of its own and asks for
  # the internals (Debian ships jpegint.h too), and takes `boolean` from that namespace:
  # declare it there even when the Windows headers already have (the same unsigned char).
  cp "$dir/jpegint.h" "$prefix/include/"
  sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1   /* boolean: unsigned char, as with the Windows headers */|' "$prefix/include/jconfig.h"
fi
echo "deps ready in $prefix"
