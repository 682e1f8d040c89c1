# Shared by the scripts: install missing Debian packages (as root), run a step loudly.

# need_packages PKG...: installs those of the packages that are not installed yet.
need_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root, or install them)" >&2
    return 1
  fi
  if [ -z "${PELMXML_APT_UPDATED:-}" ]; then
    apt-get update -q
    export PELMXML_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

step() {
  echo
  echo "==> $*"
}

jobs_count() {
  nproc 2>/dev/null || echo 2
}
