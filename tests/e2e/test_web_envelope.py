"""The envelope every web request shares, through a real websocket client on port 3000: the
reply texts of unreadable requests, unknown words, the token, the direction and the number,
the login gate of a settings read, and what reaches the log."""
import asyncio
import json
import re

import pytest

from conftest import Board
from webclient import PASSWORD, USER, ask, heartbeat, login, page, receive, silent

INDENTED_401 = '{\n\t"status":\t401\n}'
TOKEN = "<token>"
OTHER_TOKEN = "0123456789abcdef0123456789abcdef"


@pytest.fixture(scope="module")
def factory_board():
    """The daemon with the factory credentials: a login hands out the token, but nobody is
    logged in."""
    board = Board()
    board.reset()
    board.start()
    yield board
    board.stop()
    report = board.sanitizer_report()
    assert report is None, f"ampcontrold's sanitizer report:\n{report}"


def with_token(request, token):
    """The request text with every TOKEN placeholder replaced by the token."""
    return request.replace(TOKEN, token) if isinstance(request, str) else json.loads(
        json.dumps(request).replace(TOKEN, token))


CASES = [
    ("not JSON", "not json", INDENTED_401),
    ("no type", {"num": 1}, INDENTED_401),
    ("type not a string", {"type": 5, "num": 1}, INDENTED_401),
    ("an array", "[1, 2]", INDENTED_401),
    ("unknown type", {"type": "nothing", "num": 1}, '{"status":401}'),
    ("a word in other letters", {"type": "Login", "username": USER, "password": PASSWORD},
     '{"status":401}'),
    ("missing token", {"type": "heartbeat_request", "direction": "put", "num": 3},
     '{"num":3,"status":402}'),
    ("wrong token", {"type": "heartbeat_request", "direction": "put", "token": OTHER_TOKEN,
                     "num": 4}, '{"num":4,"status":402}'),
    ("token not a string", {"type": "heartbeat_request", "direction": "put", "token": 5,
                            "num": 4}, '{"num":4,"status":402}'),
    ("empty token", {"type": "heartbeat_request", "direction": "put", "token": "", "num": 4},
     '{"num":4,"status":402}'),
    ("put", heartbeat(TOKEN, 5), '{"num":5,"type":"heartbeat_request","status":200}'),
    ("get", {"type": "heartbeat_request", "direction": "get", "token": TOKEN, "num": 6},
     '{"num":6}'),
    ("other direction", {"type": "heartbeat_request", "direction": "PUT", "token": TOKEN,
                         "num": 7}, '{"num":7}'),
    ("no direction", {"type": "heartbeat_request", "token": TOKEN, "num": 8}, '{"num":8}'),
    ("keys in any letter case", {"Type": "heartbeat_request", "DIRECTION": "put",
                                 "Token": TOKEN, "NUM": 9},
     '{"num":9,"type":"heartbeat_request","status":200}'),
    ("the first of two keys counts",
     '{"type":"heartbeat_request","type":"nothing","direction":"put","token":"<token>","num":9}',
     '{"num":9,"type":"heartbeat_request","status":200}'),
    ("num with a fraction", heartbeat(TOKEN, 7.9),
     '{"num":7,"type":"heartbeat_request","status":200}'),
    ("num as a text", heartbeat(TOKEN, "7"), '{"num":0,"type":"heartbeat_request","status":200}'),
    ("no num", {"type": "heartbeat_request", "direction": "put", "token": TOKEN},
     '{"type":"heartbeat_request","status":200}'),
    ("a required key missing", {"type": "user_name", "direction": "put", "token": TOKEN,
                                "num": 10}, '{"num":10}'),
    ("a required key not a text", {"type": "user_name", "direction": "put", "token": TOKEN,
                                   "username": 5, "num": 10}, '{"num":10}'),
    ("settings read with a factory-credential token",
     {"type": "system_settings", "direction": "get", "token": TOKEN, "num": 11},
     '{"num":11,"status":402}'),
    ("settings put with a factory-credential token",
     {"type": "serial_port_settings", "direction": "put", "token": TOKEN, "num": 12},
     '{"num":12,"status":402}'),
]


@pytest.mark.parametrize("request_, expected", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_envelope(factory_board, request_, expected):
    async def run():
        ws = await page()
        token = await login(ws)
        assert await ask(ws, with_token(request_, token)) == expected
        await ws.close()

    asyncio.run(run())


def test_login_answers_the_token_whatever_the_direction(factory_board):
    async def run():
        ws = await page()
        reply = json.loads(await ask(ws, {"type": "login", "direction": "get", "username": USER,
                                          "password": PASSWORD, "num": 1}))
        assert list(reply) == ["num", "type", "status", "errcode", "token"]
        assert reply["errcode"] == 403 and re.fullmatch("[0-9a-f]{32}", reply["token"])
        wrong = json.loads(await ask(ws, {"type": "login", "username": USER,
                                          "password": PASSWORD + "x", "num": 2}))
        assert wrong == {"num": 2, "type": "login", "status": 200, "errcode": 400}
        await ws.close()

    asyncio.run(run())


def test_an_empty_answer_reaches_nobody_and_the_next_request_is_answered(factory_board):
    async def run():
        ws = await page()
        token = await login(ws)
        await ws.send(json.dumps({"type": "heartbeat_request", "token": token}))
        assert await silent(ws)
        assert await ask(ws, heartbeat(token, 1)) == heartbeat_answer_text(1)
        await ws.close()

    asyncio.run(run())


def heartbeat_answer_text(num):
    return '{"num":%d,"type":"heartbeat_request","status":200}' % num


SECRET_TEXTS = [
    '{"type":"login","username":"admin","password":"SECRET-1","num":1}',
    '{"type":"login","username":"admin","PassWord":"SECRET-2","num":1}',
    '{"type":"password","old_password": "SECRET-3","password":"SECRET-4","token":"SECRET-5"}',
    '{"type":"login","pass\\u0077ord":"SECRET-6","num":1}',
    'not json at all, "password":"SECRET-7',
    "{password: SECRET-8, token=SECRET-9}",
    '{"type":"login","password":{"nested":"SECRET-10"},"num":1}',
    '{"type":"login","password":["SECRET-11"],"username":"admin","num":1}',
]


def test_passwords_and_tokens_never_reach_the_log(factory_board):
    async def run():
        ws = await page()
        token = await login(ws)
        for text in SECRET_TEXTS:
            await ws.send(text)
            await receive(ws)
        await ask(ws, {"type": "system_settings", "direction": "get", "token": token})
        await ws.close()
        return token

    token = asyncio.run(run())
    log = factory_board.log()
    assert "SECRET-" not in log
    assert token not in log
    assert PASSWORD not in log
    # What was logged is still there, masked.
    assert '"PassWord":"***"' in log


def test_heartbeats_are_not_logged(factory_board):
    async def run():
        ws = await page()
        token = await login(ws)
        assert await ask(ws, heartbeat(token, 77)) == heartbeat_answer_text(77)
        await ws.close()

    asyncio.run(run())
    log = factory_board.log()
    assert not re.search("(receive web json msg|response:).*heartbeat_request", log)
    assert "cmdtype heartbeat_request" in log
