"""The network settings group's static addresses through a real websocket client on port 3000:
only a valid address reaches the network script."""
import asyncio

import pytest

from test_web_groups import daemon_held_off, request  # noqa: F401 (daemon_held_off: a fixture)
from webclient import login, page


NETWORK_SCRIPT = "device_network_config.sh"


@pytest.mark.parametrize("members, applied", [
    ({"static_ip": "10.0.0.6", "static_netmask": "255.255.0.0", "gateway": "10.0.0.1"}, True),
    ({"static_ip": "10.0.0.256"}, False),
    ({"static_ip": "10.0.0.6", "static_netmask": "255.0.255.0"}, False),
    ({"static_gateway": "0.0.0.0"}, False),
    ({"ip": "255.255.255.255"}, False),
    ({"static_ip": "10.0.0.6; reboot"}, False),
])
def test_static_addresses_reach_the_network_script_only_when_valid(daemon_held_off, members,
                                                                  applied):
    async def run():
        ws = await page()
        token = await login(ws)
        await request(ws, token, "system_settings", "put", 3, {"ipmode": "static", **members})
        await ws.close()

    asyncio.run(run())
    scripts = [call for call in daemon_held_off.calls() if NETWORK_SCRIPT in " ".join(call)]
    if applied:
        assert any("10.0.0.6" in call and "255.255.0.0" in call for call in scripts), scripts
    else:
        assert scripts == []
