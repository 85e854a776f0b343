#!/usr/bin/env bash
# Installs the Debian packages Tarsel needs to build, run and test, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config gettext libx11-dev libxcb1-dev libjson-c-dev libsm-dev libice-dev
  qt6-base-dev qt6-svg-dev libgl-dev
  libgtest-dev libbenchmark-dev
  fonts-dejavu-core
  xvfb xauth xdotool x11-utils xclip imagemagick twm openbox
  clang libclang-rt-14-dev
  curl procps time iproute2
  nginx-light squid libssl-dev openssl ca-certificates
  dpkg-dev fakeroot file desktop-file-utils appstream util-linux lintian man-db
  locales weston xwayland qt6-wayland qt6-gtk-platformtheme
  at-spi2-core python3-pyatspi dbus-x11
  # The screen reader's own test: Orca, its speech server, and gsettings with the desktop's
  # settings store.
  orca speech-dispatcher libglib2.0-bin dconf-gsettings-backend
  # The panel's test: a session bus of its own, a panel host and notification service written
  # with GLib's D-Bus, and an XEmbed tray.
  dbus-daemon python3-gi gir1.2-glib-2.0 trayer
)

# The black-box tests type a town's name under a Russian and a German UTF-8 locale, and run the
# program in each language it has a catalog for.
locales_wanted=(ru_RU.UTF-8 de_DE.UTF-8 uk_UA.UTF-8 fr_FR.UTF-8 es_ES.UTF-8 it_IT.UTF-8
                pl_PL.UTF-8 cs_CZ.UTF-8)
have_locale() { locale -a 2>/dev/null | grep -qix "$(echo "${1/UTF-8/utf8}")"; }
generate_locales() {
  local add=()
  for l in "${locales_wanted[@]}"; do have_locale "$l" || add+=("$l"); done
  [ ${#add[@]} -eq 0 ] && return 0
  for l in "${add[@]}"; do
    if grep -q "^# *$l UTF-8" /etc/locale.gen; then
      $sudo sed -i "s/^# *$l UTF-8/$l UTF-8/" /etc/locale.gen
    elif ! grep -q "^$l UTF-8" /etc/locale.gen; then
      echo "$l UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
  done
  $sudo locale-gen >/dev/null
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
locales_missing=0
for l in "${locales_wanted[@]}"; do have_locale "$l" || locales_missing=1; done
[ ${#missing[@]} -eq 0 ] && [ $locales_missing -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then
    sudo="sudo"
  else
    echo "These packages or locales are missing and you are not root: ${missing[*]} ${locales_wanted[*]}" >&2
    echo "Install them with: apt-get install ${missing[*]}, and generate the locales with locale-gen" >&2
    exit 1
  fi
fi
if [ ${#missing[@]} -eq 0 ]; then
  generate_locales
  exit 0
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# nginx and squid are there for the tests, which start their own instances from configs in
# their own folders. Their packages would start system daemons as they install; a policy
# that refuses every start keeps them from it, for the length of the install, unless the
# machine has a policy of its own.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"
  trap "$sudo rm -f $policy" EXIT
fi
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
generate_locales
