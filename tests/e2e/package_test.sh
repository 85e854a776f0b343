#!/usr/bin/env bash
# The Debian package: cpack -G DEB in the build folder, its control fields (Depends naming the
# package of every library and Qt plugin the program needs), lintian (no error,
# no warning, and the hardening and stripping it looks for), desktop-file-validate and
# appstreamcli on the files it carries, its manual page, and the program unpacked from it
# with dpkg -x into a scratch root, started there under Xvfb as an unprivileged user and
# closed, its settings landing in that user's ~/.config/tarsel/.
# Usage: package_test.sh BUILD_DIR SCREENSHOT_DIR XCLOSE
build=$(realpath "$1")
source "$(dirname "$0")/session.sh" "$build/bin" "$2" "$3"
for tool in cpack dpkg-deb lintian man desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

rm -f "$build"/tarsel_*.deb
(cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$build"/tarsel_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "cpack made no tarsel_*.deb"; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Package Version Architecture Maintainer Installed-Size Section Depends
dpkg-deb -f "$deb" Maintainer | grep -q "@" || fail "no maintainer address"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 3 ] || fail "the Description has no long part"
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./$' | grep -v '^\./usr/' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

# lintian's errors and warnings fail the package. Of its information tags, those of the
# hardening and of the binaries' unneeded sections fail it too: the build asks for all of
# them. The one exception is fortify on a module that calls no function the compiler can
# check (SO32DLL copies and receives into buffers whose sizes only the caller knows). The
# package ships no overrides, so a tag cannot be hidden: any override shown fails it as well.
echo "lintian $(basename "$deb"):"
lintian --display-info --pedantic --show-overrides --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
rc=$?
grep -E '^[EWIPO]: ' "$work/lintian.log"
[ $rc -eq 0 ] || [ $rc -eq 2 ] || { cat "$work/lintian.log"; fail "lintian could not check the package (exit $rc)"; }
bad=$(grep -E '^[EWO]: |^I: [^ ]+ (hardening-[^ ]+|binary-has-unneeded-section) ' "$work/lintian.log" |
  grep -vE '^I: tarsel: hardening-no-fortify-functions \[usr/lib/[^]]*/tarsel/SO32DLL\.so\]$' || true)
[ -z "$bad" ] && [ $rc -eq 0 ] || fail "lintian: $bad"
ok "lintian reports no error and no warning"

prefix=$(mktemp -d /tmp/tarsel-root.XXXXXX)
trap 'rm -rf "$prefix"; cleanup' EXIT
chmod 755 "$prefix"
dpkg -x "$deb" "$prefix"
# The packaged program, stripped, has no test seams either.
bash "$(dirname "$0")/../release/seamfree_test.sh" "$prefix/usr/bin/tarsel" ||
  fail "the packaged program has test seams"

# Every package the program needs is in Depends: the one of each library that a binary of
# the package links with, and the one of each Qt plugin that it loads without linking: the
# SVG image plugin (icons at sizes not made at build time), the Wayland platform (desktops
# that run Wayland alone), and below, every plugin that the started program has loaded.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/:.*//; s/ //g' |
  grep . | sort -u)
echo "Depends names:" $depends
package_of() { # the Debian package that holds a file, with or without merged /usr
  local file=$1 other found
  case $file in /usr/*) other=${file#/usr} ;; *) other=/usr$file ;; esac
  found=$(dpkg -S "$file" 2>/dev/null || dpkg -S "$other" 2>/dev/null)
  head -1 <<<"$found" | cut -d: -f1
}
needs_package() { # WHAT FILE: fails unless the package that holds FILE is in Depends
  local package
  package=$(package_of "$2")
  [ -n "$package" ] || fail "no Debian package holds $2 ($1)"
  grep -qx "$package" <<<"$depends" || fail "Depends does not name $package, which holds $1"
}
needed=0
for elf in "$prefix"/usr/bin/* "$prefix"/usr/lib/*/tarsel/*.so; do
  [ "$(head -c 4 "$elf" | tail -c 3)" = ELF ] || fail "${elf#"$prefix"} is not an ELF binary"
  for lib in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$elf" | awk -v l="$lib" '$1 == l && $2 == "=>" {print $3; exit}
                                          $1 ~ "/" l "$" {print $1; exit}')
    [ -f "$path" ] || fail "${elf#"$prefix"} links $lib, which is not installed here"
    needs_package "$lib, linked by ${elf#"$prefix"}" "$path"
    needed=$((needed + 1))
  done
done
[ $needed -gt 0 ] || fail "no linked library found in the package's binaries"
qt_core=$(ldd "$prefix/usr/bin/tarsel" | awk '$1 == "libQt6Core.so.6" {print $3; exit}')
qt_plugins=$(dirname "$qt_core")/qt6/plugins
for plugin in imageformats/libqsvg.so platforms/libqwayland-generic.so; do
  [ -f "$qt_plugins/$plugin" ] || fail "Qt's plugin $plugin is not installed here"
  needs_package "Qt's plugin $plugin" "$qt_plugins/$plugin"
done
ok "Depends names the packages of the $needed libraries the binaries link" \
  "and of Qt's SVG and Wayland plugins"

desktop=$(ls "$prefix"/usr/share/applications/*.desktop)
metainfo=$(ls "$prefix"/usr/share/metainfo/*.metainfo.xml)
echo "desktop-file-validate $(basename "$desktop"):"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $(basename "$desktop")"
grep -qx "Exec=tarsel" "$desktop" || fail "the packaged entry should start tarsel from the PATH: $(grep Exec= "$desktop")"
grep -qx "Icon=tarsel" "$desktop" || fail "the packaged entry should name its icon: $(grep Icon= "$desktop")"
echo "appstreamcli validate --no-net $(basename "$metainfo"):"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $(basename "$metainfo")"
[ -f "$prefix/usr/share/icons/hicolor/scalable/apps/tarsel.svg" ] || fail "no icon in the icon theme"
ok "the package's desktop entry and metainfo are valid"

# The manual page, as man finds it after an install, and the licence beside the changelog.
MANWIDTH=80 MANPATH="$prefix/usr/share/man" man tarsel >"$work/man" 2>&1 ||
  fail "man tarsel does not find the packaged manual page: $(cat "$work/man")"
grep -q "^NAME" "$work/man" && grep -q -- "--version" "$work/man" || fail "man tarsel shows: $(head "$work/man")"
grep -q "^License: Expat" "$prefix/usr/share/doc/tarsel/copyright" || fail "the copyright file names no licence"
grep -q "<project_license>MIT</project_license>" "$metainfo" || fail "the metainfo names no licence"
ok "man tarsel shows the packaged page; the copyright file and the metainfo name the licence"

# The program unpacked into the scratch root finds its modules there, from its own path.
source "$(dirname "$0")/installed.sh"
installed_exe=$prefix/usr/bin/tarsel
start_installed
shot "$wid" package-start
loaded=$(awk '$6 ~ /\/qt6\/plugins\// {print $6}' "/proc/$tarsel/maps" | sort -u)
[ -n "$loaded" ] || fail "the started program shows no loaded Qt plugin in /proc/$tarsel/maps"
for plugin in $loaded; do
  needs_package "Qt's plugin ${plugin#"$qt_plugins/"}, loaded at start" "$plugin"
done
ok "Depends names the packages of the Qt plugins the program loaded:" \
  $(for p in $loaded; do basename "$p"; done)
close_tarsel
[ "$(stat -c %s "$user_home/.config/tarsel/tarsel.ini" 2>/dev/null)" = 1706 ] ||
  fail "no settings file in the user's ~/.config/tarsel/ after a run of the unpacked program"
ok "the unpacked program started in Xvfb, closed, and kept its settings in ~/.config/tarsel/"
echo "package: 1 passed, 0 failed"
