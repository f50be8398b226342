# Sourced by the Wine scripts: a private, headless prefix for one build.
#   QUORVEL_WINE_ARCH   win32 or win64
#   WINEPREFIX          the prefix folder
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ "$QUORVEL_WINE_ARCH" = win32 ]; then
  export WINEARCH=win32
else
  export WINEARCH=win64
fi
# The 64-bit loader runs 64-bit programs (and 32-bit ones through WoW64); the
# plain loader would start the 32-bit side even in a 64-bit prefix.
wine_for() {
  case "$1" in
    64) echo /usr/lib/wine/wine64 ;;
    *) echo /usr/lib/wine/wine ;;
  esac
}
