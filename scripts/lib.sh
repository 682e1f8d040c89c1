# Shared by the scripts: install missing Debian packages (as root), mark the steps of a stage,
# run the stages of the test run quietly with a log each.

# Another process may hold the package lock (an unattended upgrade, another build): wait for it.
apt_options=(-q -o DPkg::Lock::Timeout=600)

# apt_update: reads the package lists once per run.
apt_update() {
  if [ -z "${PELMXML_APT_UPDATED:-}" ]; then
    apt-get "${apt_options[@]}" update
    export PELMXML_APT_UPDATED=1
  fi
}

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
  step "installing ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive apt-get "${apt_options[@]}" install -y --no-install-recommends \
    "${missing[@]}"
}

# step TEXT: a line that the test run shows; everything else of a stage goes to its log only.
step() {
  echo
  echo "==> $*"
}

# run_ctest ARGS...: ctest, with its count of tests passed as a step.
run_ctest() {
  local out status=0
  out=$(mktemp)
  ctest "$@" 2>&1 | tee "$out" || status=$?
  step "ctest $*: $(grep -E '^[0-9]+% tests passed' "$out" || echo 'no summary')"
  rm -f "$out"
  return "$status"
}

jobs_count() {
  echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"
}

# run_stage SCRIPT: runs one test stage with its whole output in build/logs/NAME.log, shows its
# steps and one summary line, and the whole log when it fails.
run_stage() {
  local name log start status
  name=$(basename "$1" .sh)
  log=build/logs/$name.log
  mkdir -p build/logs
  echo "stage $name"
  start=$SECONDS
  set +e
  bash "$1" 2>&1 | tee "$log" | sed -u -n 's/^==> /  /p'
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    echo "----- $log"
    cat "$log"
    echo "-----"
    echo "stage $name FAILED (status $status) after $((SECONDS - start)) s; log: $log"
    return "$status"
  fi
  echo "stage $name passed in $((SECONDS - start)) s; log: $log"
}

# install_python_package DIR: a new virtual environment in DIR with the Python package built
# from python/, the way the README installs it. Debian's pybind11 and pytest belong to
# /usr/bin/python3, whatever python3 comes first on PATH.
install_python_package() {
  need_packages cmake g++ make python3-dev python3-venv python3-pip python3-setuptools \
    python3-wheel pybind11-dev python3-pybind11
  rm -rf "$1"
  /usr/bin/python3 -m venv --system-site-packages "$1"
  "$1/bin/pip" install --no-build-isolation --no-index ./python
}
