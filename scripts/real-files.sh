#!/usr/bin/env bash
# Reads the XML files of this machine with the Python package and with lxml, and fails where the
# two differ (scripts/real_files.py). Not a test stage: what it reads depends on the machine.
# The arguments are the folders to read; without any, /usr/share and /etc.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
need_packages python3-lxml
install_python_package build/python-venv
build/python-venv/bin/python scripts/real_files.py "$@"
