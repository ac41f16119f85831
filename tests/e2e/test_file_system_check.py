"""The platform's file-system check as the running daemon follows it: the coming of its lock
file starts the report (the system settings' "fs_check_flag" 1, pushed to a logged-in page) and
its going ends it, with nothing else changing on the board to wake the daemon."""
import asyncio
import json
import os

from webclient import login, page, receive, start_logged_in_account

LOCK = "/media/userdata/checkfs.lock"


async def flag_pushed(ws, flag):
    """Waits for a push of the system settings that shows the flag."""
    while True:
        pushed = json.loads(await receive(ws))
        if pushed.get("type") == "system_settings" and pushed["fs_check_flag"] == flag:
            return


def test_the_check_is_reported_from_its_lock_file_coming_to_its_going(board):
    start_logged_in_account(board, held_off=True)

    async def run():
        ws = await page()
        await login(ws)
        with open(LOCK, "w", encoding="utf-8"):
            pass
        await flag_pushed(ws, "1")
        os.unlink(LOCK)
        await flag_pushed(ws, "0")
        await ws.close()

    try:
        asyncio.run(run())
    finally:
        if os.path.exists(LOCK):
            os.unlink(LOCK)
