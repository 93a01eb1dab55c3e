// alert() shows the host's native message box and returns at once, without waiting for it.
(() => {
  const alert = (message = '') => {
    window.__QUILLMOOR__.invoke('plugin:dialog|message', { message: String(message) }).catch(() => {});
  };
  Object.defineProperty(window, 'alert', { value: alert, writable: true, configurable: true });
})();
