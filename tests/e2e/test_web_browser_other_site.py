"""A real browser on the board: headless Chromium loads the test page from an address that is
not the device's, and the daemon refuses its connection for its origin."""
from test_web_browser import (ELSEWHERE, HTTP_PORT, daemon, page_url,  # noqa: F401
                              visit, web_server)  # (daemon, web_server: fixtures)


def test_a_page_of_another_site_is_refused(daemon, web_server):
    title, shown = visit(page_url(ELSEWHERE))
    assert (title, shown["state"], shown["settings"]) == ("failed", "connection failed", {})
    assert f"the origin http://{ELSEWHERE}:{HTTP_PORT} is not this device" in daemon.log()
