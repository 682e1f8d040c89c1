"""The example script runs against the installed package and gives the example's answers."""

import subprocess
import sys
from pathlib import Path

EXAMPLE = Path(__file__).resolve().parents[2] / "examples" / "status_exchange.py"


def test_status_exchange_example():
    run = subprocess.run([sys.executable, str(EXAMPLE)], capture_output=True, text=True,
                         check=True)
    lines = run.stdout.splitlines()
    assert lines[2] == '<Query ID="Q0001" Type="Status">'
    assert "details, entities decoded: Warm & ready" in lines
    assert "speed limit: >2000" in lines
    assert "  item 8: Speed = 1200 rpm" in lines
    assert lines[-1] == "node 99: Subscript out of range: node outside the node table (status 0x8002000b)"
