#!/usr/bin/python3
"""The remote page in a real headless browser while pavo-cli serve loses its unit and gets it back.

    serve_browser_check.py URL PIN CODE

The test drives the unit; this script only watches the page and says what it saw, one line each:
"ready" (logged in, on line), "refused" (off line shown, a slider move refused with its message and
undone), "back" (on line again, the slider at CODE, the level of the unit that answered), "moved N"
(a move sent to that unit), "done", or "error TEXT".
"""
import os
import sys

from selenium.common.exceptions import TimeoutException
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_check import PATH, browser, code_of, log_in, say  # noqa: E402


def link_state(driver):
    return driver.execute_script("return document.getElementById('link').dataset.i18n")


def toast(driver):
    return driver.execute_script("const t = document.getElementById('toast');"
                                 "return t.classList.contains('shown') ? t.textContent : ''")


def wait(driver, seconds, done, what):
    """Waits for `done`; a time-out names what did not happen."""
    try:
        WebDriverWait(driver, seconds).until(done)
    except TimeoutException:
        raise RuntimeError("%d s without %s" % (seconds, what)) from None


def main():
    url, pin, code = sys.argv[1], sys.argv[2], int(sys.argv[3])
    page = None
    try:
        page = browser()
        log_in(page, url, pin)
        wait(page, 20, lambda d: link_state(d) == "online", "the unit on line")
        say("ready")

        wait(page, 40, lambda d: link_state(d) == "offline", "the unit shown off line")
        slider = page.find_element(By.ID, "field-" + PATH)
        before = code_of(page)
        slider.send_keys(Keys.ARROW_RIGHT if before < 30 else Keys.ARROW_LEFT)
        wait(page, 10, lambda d: toast(d) == "The unit is off line.", "the off-line message")
        wait(page, 10, lambda d: code_of(d) == before, "the refused move undone")
        say("refused")

        wait(page, 60, lambda d: link_state(d) == "online" and code_of(d) == code,
             "the unit on line again at level %d" % code)
        say("back")

        slider.send_keys(Keys.ARROW_RIGHT if code < 30 else Keys.ARROW_LEFT)
        moved = code_of(page)
        say("moved %d" % moved)
        say("done")
    except Exception as e:  # the test reports it
        say("error %s: %s" % (type(e).__name__, " ".join(str(e).split())[:300]))
    finally:
        if page:
            page.quit()


if __name__ == "__main__":
    main()
