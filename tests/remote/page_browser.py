#!/usr/bin/python3
"""Drives the mixer's web page in two real Chromium pages for
remote_page_browser_test, which runs the mixer's session and answers on
standard input. Usage: page_browser.py URL OUTPUT_FOLDER. Each check of the
other side is one line out ("board 0 152", "mute 1", "monitor 5",
"program", "midi 2 700", "scene NAME") answered by one line in ("ok" or
what is wrong). With --alone nothing is asked (a server that only serves,
such as the Windows build under Wine): the steps that need the other side
are left out. Ends with status 0 when every step held; screenshots of the
page go to OUTPUT_FOLDER."""
import os
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402


ALONE = "--alone" in sys.argv


def ask(line):
    """True once the other side says the line holds; False when alone."""
    if ALONE:
        return False
    print(line, flush=True)
    answer = sys.stdin.readline().strip()
    if answer != "ok":
        raise AssertionError(f"{line}: {answer}")
    return True


def wait(what, holds, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = holds()
        if value:
            return value
        time.sleep(0.02)
    raise AssertionError("timed out waiting for " + what)


def faders(page):
    return page.find_elements(By.CSS_SELECTOR, ".fader")


def position(page, index):
    return int(faders(page)[index].get_attribute("data-position"))


def text(page, index):
    return faders(page)[index].get_attribute("aria-valuetext")


def pressed(page, selector):
    return page.find_element(By.CSS_SELECTOR, selector).get_attribute("aria-pressed") == "true"


def follows(a, b, index):
    """b shows fader index where a has it; returns the position."""
    p = position(a, index)
    wait(f"the other page to show fader {index} at {p}", lambda: position(b, index) == p)
    return p


def main():
    url, out = [a for a in sys.argv[1:] if a != "--alone"][:2]
    os.makedirs(out, exist_ok=True)
    one, two = Browser(1280, 800), Browser(390, 844, dark=True)
    try:
        a, b = one.driver, two.driver
        for page in (a, b):
            page.get(url)
            wait("the page's strips", lambda: len(faders(page)) == 6 and position(page, 0) == 166)
        names = [e.text for e in a.find_elements(By.CSS_SELECTOR, ".strip h2")]
        if names != ["Ch. 1", "Ch. 2", "Ch. 3", "Ch. 4", "Sum", "Monitor"]:
            raise AssertionError(f"strip names {names}")
        if text(a, 0) != "0.0 dB" or faders(a)[0].get_attribute("role") != "slider":
            raise AssertionError("fader 1 is not an ARIA slider at 0.0 dB")

        # Keys: two fine steps up (0.5 dB each), one coarse step down (3 dB).
        fader = faders(a)[0]
        fader.click()
        fader.send_keys(Keys.ARROW_UP, Keys.ARROW_UP, Keys.PAGE_DOWN)
        wait("fader 1 to move by keys", lambda: position(a, 0) not in (166,))
        p = follows(a, b, 0)
        if not text(a, 0) == text(b, 0) or p != 194:
            raise AssertionError(f"keys moved fader 1 to {p} ({text(a, 0)}), not 194")
        ask(f"board 0 {p}")

        # A pointer drag on Ch. 2 down by 80 pixels.
        thumb = faders(a)[1].find_element(By.CSS_SELECTOR, ".thumb")
        ActionChains(a).click_and_hold(thumb).move_by_offset(0, 40).move_by_offset(0, 40).release().perform()
        wait("fader 2 to move by a drag", lambda: position(a, 1) > 166)
        p = follows(a, b, 1)
        ask(f"board 1 {p}")

        # A double click: 0 dB.
        ActionChains(a).double_click(faders(a)[3]).perform()
        ActionChains(b).click_and_hold(faders(b)[3].find_element(By.CSS_SELECTOR, ".thumb")).move_by_offset(0, 30) \
            .release().perform()
        wait("fader 4 moved on the second page", lambda: position(b, 3) > 166)
        follows(b, a, 3)
        ActionChains(a).double_click(faders(a)[3]).perform()
        wait("fader 4 at 0 dB", lambda: position(a, 3) == 166 and text(a, 3) == "0.0 dB")
        follows(a, b, 3)
        ask("board 3 166")

        # Mute and the monitor source from the second page.
        b.find_element(By.ID, "mute").click()
        wait("mute lit on the first page", lambda: pressed(a, "#mute"))
        if a.find_element(By.ID, "mute").text != "Mute":
            raise AssertionError("the Mute caption changed")
        ask("mute 1")
        b.find_element(By.CSS_SELECTOR, '.monitor button[data-source="5"]').click()
        wait("Mix pressed on the first page", lambda: pressed(a, '.monitor button[data-source="5"]'))
        ask("monitor 5")

        # Reload asks first: Cancel sends nothing, Reload sends the program.
        a.find_element(By.ID, "reload").click()
        a.find_element(By.CSS_SELECTOR, '#confirm button[value="cancel"]').click()
        a.find_element(By.ID, "reload").click()
        a.find_element(By.CSS_SELECTOR, '#confirm button[value="reload"]').click()
        ask("program")

        # A move from MIDI and a scene reach both pages.
        if ask("midi 2 700"):
            for page in (a, b):
                wait("the MIDI move on a page", lambda: position(page, 2) == 700)
        if ask("scene page-test.vq"):
            for page in (a, b):
                wait("the scene's name on a page", lambda: "page-test.vq" in page.find_element(By.ID, "scene").text)

        ask("window")
        one.driver.save_screenshot(os.path.join(out, "page-desktop.png"))
        two.driver.save_screenshot(os.path.join(out, "page-phone-dark.png"))
        logs = [e for e in a.get_log("browser") if e["level"] == "SEVERE"]
        if logs:
            raise AssertionError(f"the page logged errors: {logs}")
    finally:
        one.quit()
        two.quit()
    print("done", flush=True)


if __name__ == "__main__":
    main()
