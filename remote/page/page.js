// The mixer's web page: six faders, the monitor source, mute and the
// program's reload, kept in step with the mixer over one WebSocket. The
// mixer sends the names, the dB labels and the scale ("hello") and every
// change ("state"); the page sends one short command per action and holds
// no gain law of its own.
"use strict";
(function () {
  const FINE_DB = 0.5, COARSE_DB = 3, FINE_DRAG = 0.1, SEND_EVERY_MS = 16;
  const token = new URLSearchParams(location.hash.slice(1)).get("token") || "";
  const el = (id) => document.getElementById(id);
  const strips = el("strips"), mute = el("mute"), reload = el("reload"), confirmBox = el("confirm");
  const monitorButtons = Array.from(document.querySelectorAll(".monitor button"));
  let socket = null, hello = null, you = null, faders = [], state = null, retry = null;
  const pending = new Map();
  let sendTimer = null;

  function notice(text) {
    const n = el("notice");
    n.textContent = text;
    n.hidden = !text;
  }

  function send(text) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(text);
  }

  // Fader moves go out at most once per SEND_EVERY_MS, the latest of each.
  function offer(index, position) {
    pending.set(index, position);
    if (sendTimer === null) {
      sendTimer = setTimeout(() => {
        sendTimer = null;
        for (const [i, p] of pending) send("fader " + i + " " + p);
        pending.clear();
      }, SEND_EVERY_MS);
    }
  }

  function clamp(p) { return Math.max(0, Math.min(hello.max, Math.round(p))); }

  function showFader(f) {
    const label = hello.labels[f.position];
    f.thumb.style.top = (f.position / hello.max * 100) + "%";
    f.gain.textContent = label;
    f.node.setAttribute("aria-valuetext", label);
    f.node.setAttribute("aria-valuenow", String(parseFloat(label)));
    f.node.dataset.position = String(f.position);
  }

  function moveTo(f, position) {
    const p = clamp(position);
    if (p === f.position) return;
    f.position = p;
    showFader(f);
    offer(f.index, p);
  }

  function byDb(f, db) { moveTo(f, f.position - db * hello.positionsPerDb); }

  function buildStrip(index, name) {
    const strip = document.createElement("section");
    strip.className = "strip";
    const title = document.createElement("h2");
    title.textContent = name;
    title.id = "name-" + index;
    const gain = document.createElement("output");
    gain.className = "gain";
    gain.setAttribute("aria-hidden", "true");
    const node = document.createElement("div");
    node.className = "fader";
    node.tabIndex = 0;
    node.setAttribute("role", "slider");
    node.setAttribute("aria-orientation", "vertical");
    node.setAttribute("aria-labelledby", title.id);
    node.setAttribute("aria-valuemin", "-60");
    node.setAttribute("aria-valuemax", "12");
    node.dataset.index = String(index);
    const range = document.createElement("div");
    range.className = "range";
    const rail = document.createElement("div");
    rail.className = "rail";
    range.appendChild(rail);
    for (const mark of hello.marks) {
      const m = document.createElement("span");
      m.className = "mark" + (mark.db === 0 ? " unity" : "");
      m.textContent = mark.db > 0 ? "+" + mark.db : String(mark.db);
      m.style.top = (mark.pos / hello.max * 100) + "%";
      m.setAttribute("aria-hidden", "true");
      range.appendChild(m);
    }
    const thumb = document.createElement("div");
    thumb.className = "thumb";
    range.appendChild(thumb);
    node.appendChild(range);
    strip.append(title, gain, node);
    strips.appendChild(strip);
    const f = { index, node, thumb, gain, range, position: hello.unity, drag: null };
    wireFader(f);
    return f;
  }

  function wireFader(f) {
    f.node.addEventListener("keydown", (e) => {
      const step = { ArrowUp: FINE_DB, ArrowRight: FINE_DB, ArrowDown: -FINE_DB, ArrowLeft: -FINE_DB,
                     PageUp: COARSE_DB, PageDown: -COARSE_DB }[e.key];
      if (step !== undefined) byDb(f, step);
      else if (e.key === "Home") moveTo(f, 0);
      else if (e.key === "End") moveTo(f, hello.max);
      else if (e.key === "0" || e.key === "Enter") moveTo(f, hello.unity);
      else return;
      e.preventDefault();
    });
    // A drag moves the fader by as much as the pointer moves (it never jumps
    // to where it was touched); Shift, Ctrl or Alt make it ten times finer.
    f.node.addEventListener("pointerdown", (e) => {
      if (e.button !== 0) return;
      f.node.setPointerCapture(e.pointerId);
      f.node.focus();
      f.drag = { y: e.clientY, from: f.position, id: e.pointerId, fine: false };
      e.preventDefault();
    });
    f.node.addEventListener("pointermove", (e) => {
      if (!f.drag || e.pointerId !== f.drag.id) return;
      const fine = e.shiftKey || e.ctrlKey || e.altKey;
      if (fine !== f.drag.fine) f.drag = { y: e.clientY, from: f.position, id: e.pointerId, fine };
      const perPixel = hello.max / f.range.clientHeight * (fine ? FINE_DRAG : 1);
      moveTo(f, f.drag.from + (e.clientY - f.drag.y) * perPixel);
    });
    const end = (e) => { if (f.drag && e.pointerId === f.drag.id) f.drag = null; };
    f.node.addEventListener("pointerup", end);
    f.node.addEventListener("pointercancel", end);
    f.node.addEventListener("dblclick", () => moveTo(f, hello.unity));
  }

  function showLink(link) {
    const node = el("link");
    node.dataset.kind = link.kind;
    const port = "COM" + link.port;
    el("link-words").textContent =
      link.kind === "open" ? "Board on " + port
      : link.kind === "lost" ? port + " lost" + (link.reason ? ": " + link.reason : "")
      : link.kind === "offline" ? link.reason
      : "No board" + (link.reason ? ": " + link.reason : "");
  }

  function enable(on) {
    for (const b of monitorButtons) b.disabled = !on;
    mute.disabled = !on;
    reload.disabled = !on;
  }

  function onHello(message) {
    hello = message;
    you = message.you;
    strips.textContent = "";
    faders = message.names.map((name, i) => buildStrip(i, name));
    enable(true);
  }

  function onState(message) {
    state = message;
    faders.forEach((f, i) => {
      // Our own moves are on screen already; a drag in progress keeps its fader.
      if (message.from[i] === you || f.drag) return;
      if (pending.has(i)) return;
      f.position = message.faders[i];
      showFader(f);
    });
    for (const b of monitorButtons) b.setAttribute("aria-pressed", String(Number(b.dataset.source) === message.monitor));
    mute.setAttribute("aria-pressed", String(message.muted));
    showLink(message.link);
    el("scene").textContent = message.scene ? "Scene: " + message.scene + (message.modified ? " *" : "") : "";
    document.title = "Velquor Mixer Demo" + (message.scene ? " - " + message.scene : "");
  }

  function connect() {
    if (!token) {
      showLink({ kind: "offline", reason: "No token" });
      notice("Open this page with the address the mixer shows, which ends in #token=…");
      return;
    }
    socket = new WebSocket("ws://" + location.host + "/ws?token=" + encodeURIComponent(token));
    socket.onopen = () => notice("");
    socket.onmessage = (e) => {
      let message;
      try { message = JSON.parse(e.data); } catch (_) { return; }
      if (message.type === "hello") onHello(message);
      else if (message.type === "state" && hello) onState(message);
    };
    socket.onclose = (e) => {
      enable(false);
      socket = null;
      showLink({ kind: "offline", reason: "Mixer not reached" });
      const why = e.code === 1008 ? "The mixer closed this page: too many messages, or the page fell behind."
        : e.code === 1006 ? "The mixer is not reachable (stopped, or the address or token is not the one it shows)."
        : "The connection to the mixer ended.";
      notice(why + " Trying again…");
      clearTimeout(retry);
      retry = setTimeout(connect, 2000);
    };
  }

  for (const b of monitorButtons) {
    b.addEventListener("click", () => send("monitor " + b.dataset.source));
  }
  mute.addEventListener("click", () => send(mute.getAttribute("aria-pressed") === "true" ? "mute off" : "mute on"));
  reload.addEventListener("click", () => {
    if (typeof confirmBox.showModal === "function") confirmBox.showModal();
    else if (window.confirm("Reload the mixing program?")) send("reload");
  });
  confirmBox.addEventListener("close", () => { if (confirmBox.returnValue === "reload") send("reload"); });
  connect();
})();
