import pytest

import pelmxml
from support import REPLY, FixedClock, parsed


@pytest.fixture
def xml():
    return pelmxml.PELMXML(clock=FixedClock())


@pytest.fixture
def reply():
    return parsed(REPLY)
