"""The web port's websocket handshake: a page of any Origin but the device's own is refused
(test_web_pages_origins: the device's own pages)."""
import pytest

from test_web_pages import daemon  # noqa: F401 (daemon: a fixture)
from test_web_pages_origins import connects


@pytest.mark.parametrize("origin, accepted", [
    ("http://evil.example", False),
    ("http://192.168.1.100.evil.example", False),
    ("http://amp-board.evil.example", False),
    ("null", False),
    ("file://", False),
])
def test_only_the_device_own_pages_may_connect(daemon, origin, accepted):
    connects(origin, accepted)
