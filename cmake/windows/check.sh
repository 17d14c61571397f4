#!/usr/bin/env bash
# Runs the Windows test host under Wine on both Windows builds, headless: a private Wine
# prefix in the build folder and a virtual X display for the editor's window.
# Usage: check.sh <windows build folder> [extra arguments for the check]
set -euo pipefail

build=$(realpath "$1")
shift
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
artefacts="$build/plugin/Trelvik_Pro_artefacts/Release"
vst3="$artefacts/VST3/Trelvik_Pro.vst3"
vst2="$artefacts/VST/Trelvik_Pro.dll"
check="$build/tools/trelvik_windows_check.exe"
for f in "$vst3/Contents/x86_64-win/Trelvik_Pro.vst3" "$vst2" "$check"; do
  [ -f "$f" ] || { echo "missing: $f (run make windows)" >&2; exit 1; }
done

# Wine sees the Unix root as drive Z:.
windowsPath() { printf 'Z:%s' "${1//\//\\}"; }

export WINEPREFIX="$build/wine"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installer prompts
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
fi

status=0
xvfb-run -a -s "-screen 0 1920x1080x24" "$wine" "$check" \
  --vst3 "$(windowsPath "$vst3")" --vst2 "$(windowsPath "$vst2")" "$@" || status=$?
"$wineserver" -w   # nothing of Wine outlives the check
exit $status
