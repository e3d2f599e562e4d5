"""Debian's Chromium, headless, driven through chromedriver (python3-selenium),
for the tests of the mixer's web page: a profile folder and a chromedriver
port of the test's own, no network beyond the page, no first-run dialogs.
As root Chromium needs --no-sandbox; it is passed only then."""
import os
import shutil
import socket
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def find(program, *others):
    for name in (program,) + others:
        path = shutil.which(name) or (name if os.path.exists(name) else None)
        if path:
            return path
    raise RuntimeError(f"{program} is not installed (script/setup test installs chromium and chromium-driver)")


class Browser:
    """One Chromium with a window of Width x Height; quit() ends it."""

    def __init__(self, width=1280, height=800, dark=False):
        self.profile = tempfile.mkdtemp(prefix="velquor-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = find("chromium", "/usr/lib/chromium/chromium")
        for flag in ("--headless=new", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run",
                     "--disable-default-apps", "--disable-extensions", "--hide-scrollbars",
                     f"--user-data-dir={self.profile}", f"--remote-debugging-port={free_port()}",
                     f"--window-size={width},{height}", "--force-device-scale-factor=1"):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        service = Service(executable_path=find("chromedriver", "/usr/lib/chromium/chromedriver"), port=free_port())
        self.driver = webdriver.Chrome(service=service, options=options)
        # The page's own viewport exactly Width x Height (a phone's when narrow),
        # in the colour scheme asked for.
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": "dark" if dark else "light"}]})

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)
