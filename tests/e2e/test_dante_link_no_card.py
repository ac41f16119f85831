"""The module link on the board when no card is there: the link ends before it starts, whatever
the card's detect line says or however it cannot be read."""
import os

import pytest

import dantemodule
from conftest import wait_for
from test_dante_link import LINK_TIMEOUT, card, link  # noqa: F401 (card, link: fixtures)


@pytest.mark.parametrize("change", [
    lambda keys: keys.replace("dan_det 0", "dan_det 1"),
    lambda keys: keys.replace("btn dan_det 0", ""),
    lambda keys: keys.replace("dan_det 0", "dan_det x"),
    None,
], ids=["dan_det 1", "dan_det missing", "dan_det unreadable", "no status file"])
def test_no_card_ends_the_link_before_it_starts(board, link, card, change):
    keys_file = dantemodule.KEYS
    if change is None:
        os.remove(keys_file)
    else:
        with open(keys_file) as f:
            keys = f.read()
        with open(keys_file, "w") as f:
            f.write(change(keys))
    assert link.request("plug 1") == "ok"
    wait_for(lambda: link.link_threads() == 0, LINK_TIMEOUT, what="the link to end")
    board.wait_log("dante card is not inserted")
    assert card.received() == []
