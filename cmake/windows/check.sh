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

# A home of its own: Wine links the prefix's Documents folder into it, so the plug-ins'
# default files and log stay out of the user's.
export HOME="$build/wine-home"
mkdir -p "$HOME"
export WINEPREFIX="$build/wine"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installer prompts
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
fi

# The log, switched on by its file, shows the platform answers in its host line.
documents=$(realpath "$(ls -d "$WINEPREFIX"/drive_c/users/*/Documents | grep -v /Public/ | head -1)")
log="$documents/Trelvik/log.txt"
mkdir -p "$documents/Trelvik"
: > "$log"

status=0
xvfb-run -a -s "-screen 0 1920x1080x24" "$wine" "$check" \
  --vst3 "$(windowsPath "$vst3")" --vst2 "$(windowsPath "$vst2")" "$@" || status=$?
"$wineserver" -w   # nothing of Wine outlives the check

host_line=$(tr -d '\r' < "$log" | grep -m1 ' | x64 | ' || true)
if [[ "$host_line" == ?*" | Windows "*" | x64 | trelvik_windows_check" ]]; then
  echo "log host line ($host_line): OK"
else
  echo "log host line ($host_line): FAILED"
  status=1
fi
exit $status
