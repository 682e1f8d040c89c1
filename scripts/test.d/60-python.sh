# The Python package: installed from python/ into a new virtual environment with the one
# command the README gives, and its tests run there with Debian's pytest. Debian's pybind11
# belongs to /usr/bin/python3, whatever python3 comes first on PATH.
set -euo pipefail
source scripts/lib.sh
need_packages cmake g++ make python3-dev python3-venv python3-pip python3-setuptools \
  python3-wheel pybind11-dev python3-pybind11 python3-pytest
venv=build/python-venv
rm -rf "$venv"
/usr/bin/python3 -m venv --system-site-packages "$venv"
PELMXML_WERROR=ON "$venv/bin/pip" install --no-build-isolation --no-index ./python
cd python
"../$venv/bin/python" -m pytest -p no:cacheprovider
