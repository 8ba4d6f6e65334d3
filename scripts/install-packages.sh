#!/bin/sh
# Installs the named Debian packages that are missing; does nothing when all
# are there. --no-recommends leaves out the packages they merely recommend.
# A name with ":i386" turns on the i386 architecture first (Wine's 32-bit half).
# --check only walks the dependencies (below) and installs nothing.
#
# Nothing the project installs may bring another project's general-purpose
# video codec library, so every list is first walked through apt's own
# dependency graph (which does not depend on what is installed here), and a
# list that would bring libavcodec or libavformat is refused.
set -e
recommends=""
walk_recommends=""
check_only=""
if [ "$1" = "--check" ]; then
  check_only=yes
  shift
fi
if [ "$1" = "--no-recommends" ]; then
  recommends="--no-install-recommends"
  walk_recommends="--no-recommends"
  shift
fi

# The dependency walk of the named packages, as apt sees it; on a machine
# whose package lists were never fetched, they are fetched first.
walk() {
  if ! apt-cache depends "$@" >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
  fi
  apt-cache depends --recurse $walk_recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances "$@"
}

# Prints "PACKAGE (through A, B)" for each named package whose dependencies
# reach a forbidden library, with the shortest such chain. Alternatives and
# the providers of virtual packages count, since apt may pick any of them.
forbidden_paths() {
  awk -v roots="$*" '
    { name = $NF; gsub(/[<>]/, "", name) }
    /^[^ ]/ { current = name; next }
    { edges[current] = edges[current] " " name }
    END {
      n = split(roots, r, " ")
      for (i = 1; i <= n; i++) {
        split("", from); split("", queue); head = 1; tail = 1
        queue[tail++] = r[i]; from[r[i]] = ""
        while (head < tail) {
          at = queue[head++]
          if (at ~ /^libav(codec|format)[0-9]*(-extra[0-9]*)?(:[a-z0-9]+)?$/) {
            path = at
            while (from[at] != r[i] && from[at] != "") { at = from[at]; path = at ", " path }
            print r[i] (path == r[i] ? "" : " (through " path ")")
            break
          }
          m = split(edges[at], next_ones, " ")
          for (j = 1; j <= m; j++)
            if (!(next_ones[j] in from)) { from[next_ones[j]] = at; queue[tail++] = next_ones[j] }
        }
      }
    }'
}

# apt knows the i386 packages only once the architecture is on.
case "$*" in
  *:i386*)
    if ! dpkg --print-foreign-architectures | grep -qx i386 && [ "$(id -u)" -eq 0 ]; then
      dpkg --add-architecture i386
      apt-get update -qq
    fi
    ;;
esac
names="$*"
if ! graph="$(walk $names 2>&1)"; then
  echo "cannot check the packages' dependencies: $graph" >&2
  exit 1
fi
bad="$(echo "$graph" | forbidden_paths $names)"
if [ -n "$bad" ]; then
  echo "refusing to install: these packages would bring another project's video codec library" \
    "(libavcodec or libavformat):" >&2
  echo "$bad" | sed 's/^/  /' >&2
  exit 1
fi
[ -n "$check_only" ] && exit 0

missing=""
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages:$missing (run as root, or install them with apt-get)" >&2
  exit 1
fi
echo "installing:$missing" >&2
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $recommends $missing >/dev/null
