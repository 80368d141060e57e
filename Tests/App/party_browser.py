#!/usr/bin/python3
"""Two phone pages in real browsers (headless Chromium through chromedriver) against the
game on 127.0.0.1, driven through `zarvish --automation`. Every wait is for an event, with
a deadline; nothing sleeps.

    party_browser.py ZARVISH CHROMIUM CHROMEDRIVER DATA_DIR [SCREENSHOT_DIR]

Exits 0 when everything held, 1 with a line on standard error saying what did not.
"""
import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

FOLLOW_DEADLINE = 0.1  # a change on the big screen shows on the phones within 100 ms
DEADLINE = 5.0  # anything else that must happen


class Failure(Exception):
    pass


class Game:
    def __init__(self, binary, data_dir):
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        self.process = subprocess.Popen(
            [binary, "--automation", "--virtual-time", "--data-dir", data_dir],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=environment)

    def command(self, **fields):
        self.process.stdin.write(json.dumps(fields) + "\n")
        self.process.stdin.flush()
        answer = json.loads(self.process.stdout.readline())
        if not answer.get("ok"):
            raise Failure(f"{fields} answered {answer}")
        return answer

    def progress(self):
        return self.command(cmd="find", id="numberTopicsLabel")["views"][0]["text"]

    def top_screen(self):
        return self.command(cmd="screens")["stack"][-1]

    def play_first_pack(self):
        """Plays the first pack of the Zarvish tab, choosing it unless it still is."""
        cell = next(c for c in self.command(cmd="find", type="CategoryCollectionViewCell")["views"] if c["index"] == 0)
        x, y, width, height = cell["frame"]
        if not cell.get("selected"):
            self.command(cmd="tap", x=x + width / 2, y=y + height / 2)
            self.command(cmd="advance", ms=500)
        self.command(cmd="tap", id="playButton")
        self.command(cmd="advance", ms=1500)
        if self.top_screen() != "CardViewController":
            raise Failure(f"no game on screen: {self.command(cmd='screens')}")

    def quit(self):
        try:
            self.command(cmd="quit")
            self.process.wait(10)
        except Exception:
            self.process.kill()


def wait_until(what, condition, deadline, between=None):
    """Waits until `condition()` is true, `deadline` seconds from now at the latest;
    `between` runs between two looks (the game's queue turning). Answers the seconds taken."""
    start = time.monotonic()
    while True:
        if condition():
            return time.monotonic() - start
        if time.monotonic() - start > deadline:
            raise Failure(f"{what}: not within {deadline * 1000:.0f} ms")
        if between:
            between()


def browser(chromium, chromedriver, profile):
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     f"--user-data-dir={profile}", "--window-size=390,844"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(executable_path=chromedriver), options=options)


def text(page, element_id):
    return page.find_element(By.ID, element_id).text


def main():
    binary, chromium, chromedriver, data_dir = sys.argv[1:5]
    screenshots = sys.argv[5] if len(sys.argv) > 5 else None
    game = Game(binary, data_dir)
    phones = []
    try:
        game.command(cmd="advance", ms=2600)
        for _ in range(3):
            game.command(cmd="tap", text="Continue")
            game.command(cmd="advance", ms=1000)
        game.play_first_pack()
        deck = int(game.progress().split("/")[1].split(" ")[0])

        url = game.command(cmd="party", state="on")["url"]
        if not url or not url.startswith("http://127.0.0.1:"):
            raise Failure(f"the party's address on this machine: {url}")
        for index in range(2):
            page = browser(chromium, chromedriver, tempfile.mkdtemp(prefix=f"phone{index}-", dir=data_dir))
            phones.append(page)
            page.get(url)
        idle = lambda: game.command(cmd="idle")
        wait_until("two phones joined", lambda: game.command(cmd="party", state="on")["phones"] == 2, DEADLINE, idle)

        # Both show the top card.
        shown = game.progress()
        for page in phones:
            wait_until("a phone shows the top card", lambda: text(page, "progress") == shown, DEADLINE)
        top_card = text(phones[0], "cardText")
        if not top_card or top_card != text(phones[1], "cardText"):
            raise Failure(f"the phones show different top cards: {top_card!r}, {text(phones[1], 'cardText')!r}")

        # A swipe on the big screen shows on both within 100 ms.
        game.command(cmd="swipe", direction="left")
        swiped = time.monotonic()
        shown = game.progress()
        for page in phones:
            left = FOLLOW_DEADLINE - (time.monotonic() - swiped)
            wait_until("a phone follows a swipe on the big screen", lambda: text(page, "progress") == shown, left)
        if text(phones[0], "cardText") == top_card:
            raise Failure("the card on the phones did not change with the swipe")

        # A swipe from one phone moves the big screen's deck, and the other phone follows.
        before = shown
        phones[0].find_element(By.ID, "swipeRight").click()
        wait_until("the big screen follows a phone's swipe", lambda: game.progress() != before, DEADLINE, idle)
        game.command(cmd="advance", ms=1000)
        shown = game.progress()
        wait_until("the other phone follows", lambda: text(phones[1], "progress") == shown, DEADLINE)

        # A card added from a phone lands in the deck of the next game.
        phones[1].find_element(By.ID, "cardField").send_keys("A card from the phone")
        phones[1].find_element(By.ID, "send").click()
        wait_until("the card is added", lambda: text(phones[1], "addStatus") == "Added to tonight's pack.",
                   DEADLINE, idle)
        if screenshots:
            phones[1].save_screenshot(os.path.join(screenshots, "party-phone.png"))
            game.command(cmd="screenshot", path=os.path.join(screenshots, "party-big-screen.png"))

        game.command(cmd="tap", id="backViewButton")
        game.command(cmd="advance", ms=500)
        game.command(cmd="tap", text="Sure")
        game.command(cmd="advance", ms=1500)
        wait_until("the phones see the game end",
                   lambda: text(phones[0], "cardText").startswith("Waiting for the next game"), DEADLINE)
        packs = [json.load(open(os.path.join(data_dir, "Packs", name), encoding="utf-8"))
                 for name in os.listdir(os.path.join(data_dir, "Packs")) if name.endswith(".json")]
        if [(pack["title"], pack["cards"]) for pack in packs] != [("Tonight", ["A card from the phone"])]:
            raise Failure(f"the phone's card is not alone in a pack of the player's own called Tonight: {packs!r}")
        game.play_first_pack()
        next_deck = game.progress()
        if not next_deck.endswith(f"/{deck + 1} cards"):
            raise Failure(f"the next game deals {next_deck!r}, not the {deck} cards of the pack and the phone's card")
        wait_until("the phones follow the next game", lambda: text(phones[0], "progress") == next_deck, DEADLINE)

        # Turning it off shows the closed message, and nothing answers the address any more.
        game.command(cmd="party", state="off")
        for page in phones:
            wait_until("a phone shows the closed message",
                       lambda: page.find_element(By.ID, "message").is_displayed()
                       and text(page, "messageText").startswith("The game has closed the party"), DEADLINE)
        try:
            urllib.request.urlopen(url, timeout=2)
            raise Failure("the address still answers with the party off")
        except urllib.error.URLError:
            pass

        for page in phones:
            problems = [entry["message"] for entry in page.get_log("browser")
                        if "Content Security Policy" in entry["message"] or entry["level"] == "SEVERE"
                        and "WebSocket" not in entry["message"]]
            if problems:
                raise Failure(f"the page logged problems: {problems}")
    except Failure as failure:
        print(f"party_browser: {failure}", file=sys.stderr)
        return 1
    finally:
        for page in phones:
            page.quit()
        game.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
