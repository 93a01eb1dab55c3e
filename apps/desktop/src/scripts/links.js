// Clicks on web, mail and telephone links that target a new window go to the system's handler.
(() => {
  const OPENABLE = /^(https?:\/\/|mailto:|tel:)/;
  const listen = () => {
    document.body.addEventListener('click', (event) => {
      let element = event.target;
      while (element && !(element instanceof HTMLAnchorElement)) element = element.parentElement;
      if (!element) return;
      const href = element.href;
      if (href && OPENABLE.test(href) && element.target === '_blank') {
        event.preventDefault();
        window.__QUILLMOOR__.invoke('plugin:links|open', { path: href }).catch(() => {});
      }
    });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', listen);
  else listen();
})();
