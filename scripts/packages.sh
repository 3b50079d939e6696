# Sourced by the set-up, test and fuzz scripts: the Debian packages the build needs, and
# install_missing, which installs only the packages that are not there yet (with sudo when not
# root). Quick when nothing is missing: no package query hits the network.
kalvet_packages=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
                 libqt6svg6 libsqlite3-dev sqlite3 libcanberra-dev zlib1g-dev breeze-icon-theme
                 fonts-wine fonts-liberation2 fonts-dejavu-core libgl-dev curl openssl ca-certificates
                 libcurl4-openssl-dev libssl-dev xdg-utils iproute2 util-linux
                 libjpeg-turbo-progs) # djpeg: the report benchmark's baseline
# The desktop suite (tests/desktop): a virtual X server, a window manager, a notification area,
# input events, window and screen tools, the clipboard (a message box's text), Python for its driver.
kalvet_desktop_packages=(xvfb openbox trayer xdotool x11-utils xclip imagemagick python3)

install_missing() {
  local missing=() p sudo=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
