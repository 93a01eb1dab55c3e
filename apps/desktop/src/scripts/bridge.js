// The page's bridge to the host: window.__QUILLMOOR__.invoke(cmd, args) returns a promise.
// Requests cross to the isolated bridge world as DOM events carrying JSON text.
(() => {
  if (window.__QUILLMOOR__) return;
  const REQUEST = 'quillmoor:bridge-request';
  const RESPONSE = 'quillmoor:bridge-response';
  const pending = new Map();
  const callbacks = new Map();
  let nextId = 1;

  document.addEventListener(RESPONSE, (event) => {
    let answer;
    try { answer = JSON.parse(event.detail); } catch { return; }
    const entry = pending.get(answer.id);
    if (!entry) return;
    pending.delete(answer.id);
    if (answer.ok) entry.resolve(answer.value); else entry.reject(answer.error);
  });

  const invoke = (cmd, args = {}) => new Promise((resolve, reject) => {
    const id = nextId++;
    let text;
    try {
      text = JSON.stringify({ id, cmd, args });
    } catch (error) {
      reject(String(error));
      return;
    }
    pending.set(id, { resolve, reject });
    document.dispatchEvent(new CustomEvent(REQUEST, { detail: text }));
  });

  const registerCallback = (callback, once = false) => {
    const id = nextId++;
    callbacks.set(id, { callback, once });
    return id;
  };
  const unregisterCallback = (id) => { callbacks.delete(id); };
  const runCallback = (id, payload) => {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.callback(payload);
  };

  Object.defineProperty(window, '__QUILLMOOR__', {
    value: Object.freeze({ invoke, registerCallback, unregisterCallback, runCallback }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
