// Measures read_file and save_doc through the real bridge; the plan comes from pick_doc,
// the results go out through save_state.
const host = window.HostBridge;
const status = document.getElementById('status');

function toBase64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

try {
  const planPath = await host.invoke('pick_doc');
  const plan = JSON.parse(new TextDecoder().decode(await host.invoke('read_file', { path: planPath })));
  const results = [];
  for (const file of plan.files) {
    const runs = [];
    for (let i = 0; i < plan.repeat; i++) {
      const t0 = performance.now();
      const bytes = await host.invoke('read_file', { path: file.path });
      const t1 = performance.now();
      const data = toBase64(bytes);
      const t2 = performance.now();
      const saved = await host.invoke('save_doc', { data, defaultName: file.saveAs, filterName: 'bench', exts: ['bin'] });
      const t3 = performance.now();
      runs.push({ size: bytes.length, readMs: t1 - t0, saveMs: t3 - t2, saved });
    }
    results.push({ path: file.path, runs });
  }
  await host.invoke('save_state', { data: JSON.stringify({ done: true, results }) });
  status.textContent = 'done';
} catch (e) {
  await host.invoke('save_state', { data: JSON.stringify({ done: true, error: String(e) }) });
}
