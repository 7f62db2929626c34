#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree, unpacks it into
# a scratch root and checks what a user who installs it gets.
#
# usage: package_test.sh BUILD_DIR SCRATCH_DIR APP_ID VERSION XCB_PLUGIN ICON_SIZES
# XCB_PLUGIN is Qt's X11 platform plugin; ICON_SIZES the hicolor sizes
# rendered, separated by semicolons as CMake lists are.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1
scratch=$2
app_id=$3
version=$4
xcb_plugin=$5
IFS=';' read -r -a icon_sizes <<<"$6"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Each run starts clean, so nothing of an earlier package can mask this one.
rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/root" "$scratch/run"

if ! cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch/out" \
  >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack did not build the package"
fi
shopt -s nullglob
debs=("$scratch"/out/*.deb)
shopt -u nullglob
((${#debs[@]} == 1)) || fail "expected one .deb, found ${#debs[@]}"
deb=${debs[0]}

# Control fields: shlibdeps must have turned the linked libraries into
# Depends, or the package would install without Qt, SLEEF or the FFmpeg
# libraries that write animations.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = corvane ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "version is '$(field Version)', not $version"
depends=$(field Depends)
for lib in libc6 libqt6widgets6 libsleef3 libavcodec59 libavformat59 libswscale6 libavutil57; do
  grep -Eq "(^|, )${lib}[a-z0-9]*( |,|$)" <<<"$depends" ||
    fail "Depends lacks $lib: '$depends'"
done

# The file list, directories aside, with the modes a user ends up with.
expected=$(
  cat <<EOF
-rwxr-xr-x ./usr/bin/corvane
-rw-r--r-- ./usr/share/applications/$app_id.desktop
-rw-r--r-- ./usr/share/doc/corvane/README.md
-rw-r--r-- ./usr/share/doc/corvane/changelog.gz
-rw-r--r-- ./usr/share/man/man1/corvane.1.gz
-rw-r--r-- ./usr/share/doc/corvane/copyright
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/$app_id.svg
-rw-r--r-- ./usr/share/metainfo/$app_id.metainfo.xml
$(for size in "${icon_sizes[@]}"; do
    echo "-rw-r--r-- ./usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
  done)
$(for doc in "$source_dir"/docs/*.md "$source_dir"/docs/*.png "$source_dir"/docs/*.gif; do
    echo "-rw-r--r-- ./usr/share/doc/corvane/docs/${doc##*/}"
  done)
EOF
)
expected=$(LC_ALL=C sort -k2 <<<"$expected")
actual=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $1, $6 }' | LC_ALL=C sort -k2)
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail "package file list differs (< expected, > packaged)"
fi

dpkg-deb --extract "$deb" "$scratch/root"
program=$scratch/root/usr/bin/corvane
share=$scratch/root/usr/share

# Every document and picture the installed documents link to is installed.
for doc in "$share"/doc/corvane/README.md "$share"/doc/corvane/docs/*.md; do
  while read -r target; do
    target=${target#](}
    target=${target%)}
    target=${target%%#*}
    [[ -z $target || $target == *://* ]] && continue
    [ -e "$(dirname "$doc")/$target" ] || fail "${doc#"$scratch/root"} links to $target, not installed"
  done < <(grep -oE '\]\([^)]+\)' "$doc" || true)
done

# An rpath left from the build tree would let ldd pass here and fail on
# every other machine.
rpath=$(readelf --dynamic "$program" | grep -E '\((RPATH|RUNPATH)\)' || true)
[ -z "$rpath" ] || fail "installed program keeps an rpath: $rpath"
ldd_out=$(ldd "$program") || fail "ldd failed on the installed program"
if grep -q 'not found' <<<"$ldd_out"; then
  grep 'not found' <<<"$ldd_out" >&2
  fail "libraries of the installed program do not resolve"
fi

# Hardened and stripped as Debian's own packages are.
readelf --dynamic "$program" | grep -Eq '\(FLAGS\).*BIND_NOW' || fail "installed program lacks BIND_NOW"
readelf --program-headers "$program" | grep -q GNU_RELRO || fail "installed program lacks RELRO"
sections=$(readelf --section-headers --wide "$program")
for section in .comment .symtab .debug_info; do
  ! grep -q " \\$section " <<<"$sections" || fail "installed program keeps its $section section"
done

# Both answer on standard output without a display.
for option in --version --help; do
  status=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$option" 2>&1) || status=$?
  ((status == 0)) || fail "corvane $option exited with $status: $out"
  case $option in
    --version) [ "$out" = "Corvane $version" ] || fail "corvane --version printed '$out'" ;;
    --help) [[ $out == "Usage: corvane "* ]] || fail "corvane --help printed '$out'" ;;
  esac
done

# Lintian as Debian's archive runs it, with its information and pedantic
# tags shown too: any error or warning fails the test, and so does any other
# tag not tolerated below. Tolerated tags, each with its reason: none today;
# the package gives lintian nothing to say.
tolerated_tags=()
lintian_out=$(lintian --info --pedantic --tag-display-limit 0 "$deb" 2>&1) || true
problems=$(grep -E '^[EW]: ' <<<"$lintian_out" || true)
[ -z "$problems" ] || fail "lintian: $problems"
while read -r tag; do
  [ -n "$tag" ] || continue
  [[ " ${tolerated_tags[*]} " == *" $tag "* ]] ||
    fail "lintian: untolerated $(grep -E "^[A-Z]: [^ ]+ [^ ]*:? ?$tag" <<<"$lintian_out")"
done < <(grep -E '^[A-Z]: ' <<<"$lintian_out" | awk '{ print $3 }' | sort -u)

# The desktop matches window, entry, icon and metainfo through the id alone.
desktop=$share/applications/$app_id.desktop
metainfo=$share/metainfo/$app_id.metainfo.xml
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Icon)" = "$app_id" ] || fail "desktop entry names icon '$(key Icon)'"
for size in "${icon_sizes[@]}"; do
  png=$share/icons/hicolor/${size}x$size/apps/$app_id.png
  file "$png" | grep -q "PNG image data, $size x $size," || fail "icon $png: $(file -b "$png")"
done
exec_cmd=$(key Exec)
[ "${exec_cmd%% *}" = corvane ] || fail "desktop entry runs '$exec_cmd'"
tag() { sed -n "s:.*<$1[^>]*>\(.*\)</$1>.*:\1:p" "$metainfo"; }
[ "$(tag id)" = "$app_id" ] || fail "metainfo id is '$(tag id)'"
[ "$(tag launchable)" = "$app_id.desktop" ] || fail "metainfo launches '$(tag launchable)'"
newest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "$newest" = "$version" ] || fail "newest metainfo release is '$newest', not $version"

# Start the unpacked program on a virtual X server, where Qt finds no plugin
# but the X11 platform: the window's icon must then come from the program
# itself, not from the SVG image plugin or an installed theme.
mkdir -p "$scratch/plugins/platforms"
ln -s "$xcb_plugin" "$scratch/plugins/platforms/"
printf '[Paths]\nPlugins=%s\n' "$scratch/plugins" >"$scratch/root/usr/bin/qt.conf"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" ${pid:-} 2>/dev/null || true' EXIT
for _ in $(seq 300); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=:$(cat "$scratch/display")
(cd "$scratch/run" && QT_QPA_PLATFORM=xcb exec "$program") >"$scratch/run.log" 2>&1 &
pid=$!
# Qt sets the window's properties before it maps the window.
# Outputs are kept before grep reads them: grep -q stops reading at the first
# match, and the writer's SIGPIPE would fail the pipe.
mapped() { [[ $(xwininfo -id "$1" 2>/dev/null) == *"Map State: IsViewable"* ]]; }
window=
for _ in $(seq 300); do
  window=$(xwininfo -root -tree | awk '/\("[^"]*" "[^"]*"\)/ { print $1; exit }') || true
  [ -n "$window" ] && mapped "$window" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$pid" 2>/dev/null; then
  status=0
  wait "$pid" || status=$?
  cat "$scratch/run.log" >&2
  fail "installed program exited with status $status before showing its window"
fi
[ -n "$window" ] || fail "installed program showed no window within thirty seconds"
mapped "$window" ||
  fail "installed program's window was not mapped within thirty seconds"
wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/.* = "[^"]*", "\([^"]*\)"$/\1/p')
[ "$wm_class" = "$(key StartupWMClass)" ] ||
  fail "window class '$wm_class' is not the entry's StartupWMClass '$(key StartupWMClass)'"
icon=$(xprop -id "$window" _NET_WM_ICON)
[[ $icon == *"Icon ("* ]] || fail "window has no _NET_WM_ICON: $icon"
kill "$pid" "$xvfb" 2>/dev/null || true
wait "$pid" "$xvfb" 2>/dev/null || true
trap - EXIT
echo "package $(basename "$deb") passed"
