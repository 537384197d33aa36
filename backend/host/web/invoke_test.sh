#!/usr/bin/env bash
# The shell interface: one line per call, exit 0 for any answer, exit 2 for usage errors.
set -u
bin=$1
failures=0

expect() {  # expect EXPECTED-LINE ARGS...
  local expected=$1; shift
  local actual status
  actual=$("$bin" invoke "$@" 2>/dev/null); status=$?
  if [ "$status" -ne 0 ] || [ "$actual" != "$expected" ]; then
    local call="$*"
    echo "FAIL: invoke ${call:0:300}"; echo "  expected: $expected"; echo "  actual ($status): ${actual:0:300}"
    failures=$((failures + 1))
  fi
}

expect_usage() {
  local stderr status
  stderr=$("$bin" "$@" 2>&1 >/dev/null); status=$?
  if [ "$status" -ne 2 ] || [ -z "$stderr" ]; then
    echo "FAIL: $* should be a usage error (status $status)"; failures=$((failures + 1))
  fi
}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/videos" "$root/images"
touch "$root/videos/b.mp4" "$root/videos/A.mp4" "$root/images/p.png"

invalid="This folder doesn't look like a valid play-root — expected at least one file in videos/ and one in images/"
missing='invalid args `path` for command `validate_play_root`: command validate_play_root missing required key path'
expect "{\"err\":\"$missing\"}" validate_play_root '{}'
expect "{\"err\":\"$missing\"}" validate_play_root 'null'
expect "{\"err\":\"$missing\"}" validate_play_root '"text"'
expect '{"err":"invalid args `path` for command `scan_play_root`: invalid type: null, expected a string"}' \
  scan_play_root '{"path":null}'
expect '{"err":"invalid args `path` for command `scan_play_root`: command scan_play_root expected a value for key path but the IPC call used a bytes payload"}' \
  scan_play_root '{"path":"/"}' --bytes
expect '{"err":"Command Scan_play_root not found"}' Scan_play_root '{}'
expect '{"ok":null}' generate_video_thumbnail_macos '{"filePath":"/v.mp4"}'
# Lengths come from the media helper installed beside the program; a FIFO is refused, not waited on.
testdata=$(cd "$(dirname "$0")/../../media/testdata" && pwd)
expect '{"ok":1000}' probe_media_duration "{\"filePath\":\"$testdata/tiny.ogv\"}"
mkfifo "$root/pipe.mp4"
expect '{"ok":null}' probe_media_duration "{\"filePath\":\"$root/pipe.mp4\"}"
expect '{"ok":{"valid":true,"error":null,"video_count":2,"image_count":1}}' validate_play_root "{\"path\":\"$root/\"}"
expect "{\"ok\":{\"videos\":[{\"name\":\"A.mp4\",\"relative_path\":\"videos/A.mp4\"},{\"name\":\"b.mp4\",\"relative_path\":\"videos/b.mp4\"}],\"images\":[{\"name\":\"p.png\",\"relative_path\":\"images/p.png\"}]}}" \
  scan_play_root "{\"path\":\"$root\"}"
expect '{"ok":null}' register_play_root_asset_scope "{\"path\":\"$root\"}"
expect '{"err":"Cannot grant media access to plays/lobby: the play-root path is not absolute"}' \
  register_play_root_asset_scope '{"path":"plays/lobby"}'
expect '{"ok":null}' pick_play_root_folder '{}'
expect "{\"ok\":\"$root\"}" pick_play_root_folder '{}' --pick "$root"
expect '{"ok":"videos/b.mp4"}' pick_relink_file "{\"playRoot\":\"$root\",\"subfolder\":\"videos\"}" --pick "$root/videos/b.mp4"
expect '{"err":"Selected file must be directly inside videos/"}' \
  pick_relink_file "{\"playRoot\":\"$root\",\"subfolder\":\"videos\"}" --pick "$root/images/p.png"

# Two editors of one play-root, as two processes: the second save is refused, saying why,
# and the first change stays on disk until the second overwrites it knowingly.
printf '%s' '{play_start: "b.mp4", playlist: [{type: "video", file: "videos/b.mp4"}]}' >"$root/playlist.brv"
member() {  # member NAME... : reads an answer on standard input, prints the member at that path
  python3 -c 'import json, sys
value = json.load(sys.stdin)
for key in sys.argv[1:]: value = value[key]
print(value)' "$@"
}
save_volume() {  # save_volume VOLUME STAMP
  "$bin" invoke save_playlist_file "{\"playRoot\":\"$root\",\"authoredWith\":\"t\",\"versionStamp\":\"$2\",\"playlist\":{\"play_start\":\"b.mp4\",\"playlist\":[{\"type\":\"video\",\"id\":\"b.mp4\",\"file\":\"videos/b.mp4\",\"volume\":$1}]}}"
}
first=$("$bin" invoke load_playlist_file "{\"playRoot\":\"$root\"}" | member ok version_stamp)
second=$("$bin" invoke load_playlist_file "{\"playRoot\":\"$root\"}" | member ok version_stamp)
save_volume 10 "$first" >/dev/null
refused=$(save_volume 20 "$second")
if [ "$(echo "$refused" | member err kind)" != changed_on_disk ] || ! grep -q '"volume": 10' "$root/playlist.brv"; then
  echo "FAIL: a save over another process's save: $refused"; failures=$((failures + 1))
fi
save_volume 20 "$(echo "$refused" | member err version_stamp)" >/dev/null
grep -q '"volume": 20' "$root/playlist.brv" || { echo "FAIL: a knowing overwrite did not write"; failures=$((failures + 1)); }
rm "$root/playlist.brv"

# A value nested deeper than the stack could recurse, with members after it (an argument
# is at most 128 KiB here, so 50,000 levels).
deep=$(printf '%*s' 50000 '' | tr ' ' '[')$(printf '%*s' 50000 '' | tr ' ' ']')
expect '{"err":"invalid args `playlist` for command `save_playlist_file`: invalid type: sequence, expected struct PlaylistFile"}' \
  save_playlist_file "{\"playRoot\":\"/plays/r\",\"playlist\":$deep,\"authoredWith\":\"t\"}"
expect "{\"ok\":{\"valid\":false,\"error\":\"$invalid\",\"video_count\":0,\"image_count\":0}}" \
  validate_play_root "{\"x\":$deep,\"path\":\"$root/missing\",\"b\":2}"

# An asynchronous call is answered from a worker after the dispatcher that took it is gone;
# memcheck tells whether that answer still reads the dispatcher's freed memory.
if command -v valgrind >/dev/null; then
  actual=$(valgrind -q --error-exitcode=99 "$bin" invoke pick_play_root_folder '{}' --pick "$root" 2>&1); status=$?
  if [ "$status" -ne 0 ] || [ "$actual" != "{\"ok\":\"$root\"}" ]; then
    echo "FAIL: an asynchronous call under memcheck (status $status)"; echo "$actual" | head -20
    failures=$((failures + 1))
  fi
else
  echo "valgrind is missing: the memory check of an asynchronous call is skipped"
fi

expect_usage invoke
expect_usage invoke validate_play_root
expect_usage invoke validate_play_root '{not json'
expect_usage invoke validate_play_root '{}' --pick
expect_usage invoke validate_play_root '{}' --nonsense
expect_usage frobnicate

[ "$failures" -eq 0 ] && echo "all invoke answers as expected"
exit $((failures > 0))
