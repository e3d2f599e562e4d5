#!/usr/bin/python3
"""The page in Chromium against a server that only serves (the Windows
build under Wine): starts the server command given after OUTPUT_FOLDER,
reads its "Remote page:" line and runs page_browser.py --alone on it.
Usage: page_alone_test.py OUTPUT_FOLDER COMMAND..."""
import os
import subprocess
import sys

import web_client as web

out, command = sys.argv[1], sys.argv[2:]
server = web.Server(command, timeout=120)
try:
    url = f"http://{server.host}/#token={server.token}"
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_browser.py")
    status = subprocess.run(["/usr/bin/python3", script, url, out, "--alone"], stdin=subprocess.DEVNULL).returncode
finally:
    server.stop()
sys.exit(status)
