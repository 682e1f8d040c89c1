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


def test_readme_example():
    readme = (Path(__file__).resolve().parents[2] / "README.md").read_text(encoding="utf-8")
    section = readme[readme.index("\n## Python\n"):]
    code = section[section.index("```python\n") + 10:section.index("\n```", section.index("```python"))]
    sent = []
    reply = (b'<JMF>\n<Response ID="R1" refID="Q1">\n<DeviceInfo DeviceStatus="Idle"/>\n'
             b'</Response>\n<DeviceInfo DeviceStatus="Other"/>\n</JMF>\n')
    names = {"send": sent.append, "reply": reply}
    exec(code, names)
    assert sent[0].startswith(b'<?xml version="1.0" encoding="UTF-8" ?>\r\n<JMF TimeStamp="')
    assert (names["node"], names["status"]) == (2, "Idle")
