// The page of `lumvo --convert`, loaded by the host in a web view that is never shown: it
// reads the job, converts the files one after another and reports each, then tells the host
// it is done. Every failure is reported for its file; the others still convert.
import { convertFile } from './convert-file.js';
import { userMessage as messageOf } from '../error-text.js';

async function run(invoke) {
  try {
    const job = await invoke('convert_job', {});
    if (!job) return;
    for (const [index, file] of job.files.entries()) {
      let result;
      try {
        result = { ok: true, message: '', pages: String(await convertFile(invoke, job, index, file)) };
      } catch (err) {
        console.error('转换失败', file.input, err);
        result = { ok: false, message: messageOf(err), pages: '0' };
      }
      await invoke('convert_report', { index: String(index), ...result });
    }
  } finally {
    await invoke('convert_done', {}).catch(() => {});
  }
}

const host = window.HostBridge;
if (host) run((name, args) => host.invoke(name, args));
