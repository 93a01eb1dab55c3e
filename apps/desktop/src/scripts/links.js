// Clicks on links that target a new window go to the system's handler when the page's link rule
// lets their scheme leave the page. The build fills in that rule (web/src/host/link-rule.json).
(() => {
  const OPENABLE_SCHEMES = new Set(__QM_LINK_RULE__.openableSchemes);
  const schemeOf = (href) => {
    try {
      return new URL(href).protocol;
    } catch {
      // Not an address: nothing to open.
      return '';
    }
  };
  const listen = () => {
    document.body.addEventListener('click', (event) => {
      let element = event.target;
      while (element && !(element instanceof HTMLAnchorElement)) element = element.parentElement;
      if (!element) return;
      const href = element.href;
      if (href && OPENABLE_SCHEMES.has(schemeOf(href)) && element.target === '_blank') {
        event.preventDefault();
        window.__QUILLMOOR__
          .invoke('plugin:links|open', { path: href })
          .catch((error) => console.warn('[quillmoor] Opening the link failed:', error));
      }
    });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', listen);
  else listen();
})();
