#!/bin/sh
# Installs the named Debian packages that are missing; does nothing when all
# are there. --no-recommends leaves out the packages they merely recommend.
# A name with ":i386" turns on the i386 architecture first (Wine's 32-bit half).
set -e
recommends=""
if [ "$1" = "--no-recommends" ]; then
  recommends="--no-install-recommends"
  shift
fi
missing=""
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages:$missing (run as root, or install them with apt-get)" >&2
  exit 1
fi
case "$missing" in
  *:i386*)
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    ;;
esac
echo "installing:$missing" >&2
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $recommends $missing >/dev/null
