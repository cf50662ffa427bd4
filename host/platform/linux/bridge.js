// The page's HostBridge, injected into the app's own top document before any page script.
// Commands travel as JSON text over the "lumvo" message handler and come back as
// {ok, value | error | token}; a token names the bytes of read_file on the scheme. Each
// message carries the key that the host writes into this script in place of the key mark:
// only code of this closure knows it, so other frames (which get no bridge) and page code
// that posts to the handler directly are refused. The build compiles this file into the host.
(() => {
  'use strict';
  if (window.HostBridge || location.origin !== 'lumvo://app') return;
  const channel = window.webkit.messageHandlers.lumvo;
  const KEY = '@BRIDGE_KEY@';
  // The document the program was started with, which the host has been reading since before
  // this page loaded: its path and the token of its bytes; taken once.
  let startup = null /* @STARTUP_DOCUMENT@ */;
  const listeners = new Map();

  // Long string arguments (a saved document's Base64) travel beside the JSON text as
  // strings of their own, so neither side has to escape or parse them.
  const LONG = 1 << 16;
  const post = (message) => {
    const long = [];
    const args = message.args;
    if (args && typeof args === 'object' && !Array.isArray(args)) {
      const slim = {};
      for (const [key, value] of Object.entries(args)) {
        if (typeof value === 'string' && value.length > LONG) {
          long.push(value);
          slim[key] = { $long: long.length };
        } else {
          slim[key] = value;
        }
      }
      message = { ...message, args: slim };
    }
    return send([JSON.stringify({ ...message, key: KEY }), ...long]);
  };

  const send = (parts) => channel.postMessage(parts).then((text) => {
    const reply = JSON.parse(text);
    if (!reply.ok) throw reply.error;
    return reply;
  });

  const fetchBytes = async (token, path) => {
    try {
      const response = await fetch('lumvo://app/.host/bytes/' + token);
      if (!response.ok) throw new Error(response.statusText);
      const bytes = new Uint8Array(await response.arrayBuffer());
      if (window.__lumvoTrace) window.__lumvoTrace('bytes-arrived');
      return bytes;
    } catch (e) {
      throw '无法读取文件：' + path + '（' + (e && e.message ? e.message : String(e)) + '）';
    }
  };

  Object.defineProperty(window, '__lumvoHostEvent', {
    value: (event, payload) => {
      for (const handler of [...(listeners.get(event) || [])]) {
        try { handler(payload); } catch (e) { console.error(e); }
      }
    },
  });

  const invoke = (name, args) => {
    const message = { kind: 'invoke', name: String(name), args: args === undefined ? {} : args };
    return post(message).then((reply) =>
      'token' in reply ? fetchBytes(reply.token, args && args.path) : reply.value);
  };

  // { path, bytes: the promise of its bytes } once; after that, or when none is offered, null
  const takeStartupDocument = () => {
    const offered = startup;
    startup = null;
    if (!offered || typeof offered.path !== 'string' || typeof offered.token !== 'string') return null;
    return { path: offered.path, bytes: fetchBytes(offered.token, offered.path) };
  };

  const listen = (event, handler) => {
    const set = listeners.get(event) || new Set();
    listeners.set(event, set);
    set.add(handler);
    return Promise.resolve(() => { set.delete(handler); });
  };

  const setBackgroundColor = (r, g, b, a) =>
    post({ kind: 'background', rgba: [r, g, b, a === undefined ? 255 : a] }).then(() => undefined);

  const bridge = Object.freeze({
    invoke,
    listen,
    takeStartupDocument,
    currentWindow: () => Object.freeze({ setBackgroundColor }),
  });
  Object.defineProperty(window, 'HostBridge', { value: bridge, enumerable: true });
})();
