// Runs in the host's isolated script world, top frame only: the one place that reaches the
// host's message handler. Other frames and origins never see it.
(() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const host = handlers && handlers.quillmoor;
  if (!host) return;

  // A long request goes in pieces of 1 MiB, one after the other: the host turns each into text
  // quickly and the window goes on drawing between them. The last piece's answer is the request's.
  const PIECE = 1 << 20;
  let pieces = 0;
  const send = async (text) => {
    if (text.length <= PIECE) return host.postMessage(text);
    const id = ++pieces;
    for (let at = 0; ; at += PIECE) {
      const last = at + PIECE >= text.length;
      const answer = await host.postMessage((last ? '=' : '+') + id + ':' + text.slice(at, at + PIECE));
      if (last) return answer;
      const told = JSON.parse(answer);
      if (told && told.ok === false) return answer;
    }
  };
  document.addEventListener('quillmoor:bridge-request', (event) => {
    let request;
    try { request = JSON.parse(event.detail); } catch { return; }
    if (!request || typeof request !== 'object') return;
    const respond = (answer) => {
      const detail = JSON.stringify(Object.assign({ id: request.id }, answer));
      document.dispatchEvent(new CustomEvent('quillmoor:bridge-response', { detail }));
    };
    send(JSON.stringify({ cmd: request.cmd, args: request.args })).then(
      (text) => respond(JSON.parse(text)),
      (error) => respond({ ok: false, error: String((error && error.message) || error) }),
    );
  });

  // Which kind of pick a click on a file input starts: the chooser request itself does not say.
  // (Inputs outside the document never reach this listener; they get a file chooser.)
  const picks = handlers.quillmoor_file_pick;
  if (picks) {
    document.addEventListener('click', (event) => {
      const input = event.target;
      if (input instanceof HTMLInputElement && input.type === 'file') {
        picks.postMessage(input.webkitdirectory ? 'folder' : 'files');
      }
    }, true);
    // The page has read the files of a picked folder: the host removes its copy of them.
    document.addEventListener('quillmoor:folder-pick-read', () => picks.postMessage('read'));
  }
})();
