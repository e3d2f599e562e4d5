// The page as the server serves it, made from the program's resources
// (page/index.html, page.css, page.js): the style and the script go inline
// into the HTML, and the Content-Security-Policy names each by its SHA-256,
// so that the browser runs exactly these and nothing else (no other script,
// style, frame, form target, plugin or connection but the page's own
// WebSocket), and no other site may frame the page.
#pragma once

#include "remote/remote_server.h"

TRemotePage BuildRemotePage();
