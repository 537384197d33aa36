#!/usr/bin/env bash
# The Windows build's command line under Wine: the same play-root scanned by both builds
# gives the same entries, and thumbnails answer a PNG data URL or null.
# usage: invoke_windows_test.sh LINUX-BINARY WINDOWS-EXE   (WINEPREFIX set by the caller)
set -u
linux=$1
windows=$2
export WINEDEBUG=-all
failures=0

fail() { echo "FAIL: $1"; shift; for line in "$@"; do echo "  $line"; done; failures=$((failures + 1)); }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/videos/inner" "$root/images"
for name in B.mp4 a.mp4 _intro.mp4 C.mp4 clip10.mp4 clip2.mp4 Intro.MP4 "été.mp4" "Ωmega.mp4" "ΟΔΟΣ.mp4"; do
  printf 'x' >"$root/videos/$name"
done
printf 'x' >"$root/videos/inner/deep.mp4"
printf 'x' >"$root/images/poster.png"
printf 'x' >"$root/images/.hidden.png"

# Wine shows the machine's / as drive Z:; the Windows answers name the same files.
windows_root="Z:${root//\//\\}"

for command in scan_play_root validate_play_root; do
  expected=$("$linux" invoke "$command" "{\"path\":\"$root\"}")
  actual=$(wine "$windows" invoke "$command" "{\"path\":\"${windows_root//\\/\\\\}\"}" | tr -d '\r')
  [ "$actual" = "$expected" ] || fail "$command differs between the builds" "linux:   $expected" "windows: $actual"
done

# A mixed-separator path, as the UI derives it from a media URL.
video="${windows_root//\\/\\\\}/videos/a.mp4"
answer=$(wine "$windows" invoke generate_video_thumbnail_windows "{\"filePath\":\"$video\"}" | tr -d '\r')
case "$answer" in
  '{"ok":"data:image/png;base64,iVBORw0KGgo'*'"}') ;;
  *) fail "an existing video gives no PNG data URL" "answer: ${answer:0:120}" ;;
esac
answer=$(wine "$windows" invoke generate_video_thumbnail_windows "{\"filePath\":\"${windows_root//\\/\\\\}\\\\videos\\\\gone.mp4\"}" | tr -d '\r')
[ "$answer" = '{"ok":null}' ] || fail "a missing video does not answer null" "answer: $answer"
answer=$(wine "$windows" invoke generate_video_thumbnail_macos "{\"filePath\":\"$video\"}" | tr -d '\r')
[ "$answer" = '{"ok":null}' ] || fail "the macOS command does not answer null" "answer: $answer"

[ "$failures" -eq 0 ] && echo "the Windows command line answers as expected"
exit $((failures > 0))
