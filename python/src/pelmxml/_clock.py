"""What a clock passed to PELMXML provides."""

from __future__ import annotations

import datetime
from typing import TYPE_CHECKING, Protocol, runtime_checkable

if TYPE_CHECKING:
    from ._pelmxml import TimeZoneInfo


@runtime_checkable
class Clock(Protocol):
    """The time a build stamps its messages with; any object with these two methods will do.

    A fixed clock makes built messages repeatable in tests::

        class FixedClock:
            def local_now(self):
                return datetime.datetime(2026, 1, 5, 12, 0, 0)

            def time_zone(self):
                return pelmxml.TimeZoneInfo(answer=1, bias=300, daylight_bias=-60)

        xml = pelmxml.PELMXML(clock=FixedClock())  # stamps 2026-01-05T12:00:00-05:00
    """

    def local_now(self) -> datetime.datetime:
        """The local date and time; read to the second, its tzinfo ignored."""
        ...

    def time_zone(self) -> TimeZoneInfo:
        """The time-zone answer in effect now."""
        ...
