# Opens a PDF through the page's `pdf` module in WebKitGTK 4.1, with the page files
# served under a custom "lumvo" scheme registered as the host registers it, and prints
# one line "RESULT {json}": page count, whether PDF.js runs its worker in a real Worker,
# a drawn canvas and the first page's text. Usage: probe.py <ui dir> <pdf file>
import json, mimetypes, os, sys
import gi
gi.require_version('Gtk', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import Gio, GLib, Gtk, WebKit2

UI, PDF = sys.argv[1], sys.argv[2]
PROBE = b'''<!doctype html><meta charset="utf-8"><title>probe</title>
<script type="module">
const out = {};
try {
  const pdf = await import('./js/pdf.js');
  const doc = await pdf.parsePdf(new Uint8Array(await (await fetch('./__probe__.pdf')).arrayBuffer()));
  const port = doc.pdf._transport.messageHandler.comObj;
  out.pages = doc.numPages;
  out.realWorker = typeof Worker === 'function' && port instanceof Worker;
  const c = await pdf.renderPdfPage(doc, 0, 300);
  out.canvas = [c.width, c.height];
  out.text = (await pdf.getPdfText(doc, 0)).slice(0, 40);
} catch (e) { out.error = String(e && e.message || e); }
document.title = 'RESULT ' + JSON.stringify(out);
</script>'''


def serve(req):
    path = req.get_path()
    if path == '/__probe__.html':
        data, mime = PROBE, 'text/html'
    elif path == '/__probe__.pdf':
        data, mime = open(PDF, 'rb').read(), 'application/pdf'
    else:
        f = os.path.normpath(os.path.join(UI, path.lstrip('/')))
        if not f.startswith(UI) or not os.path.isfile(f):
            req.finish_error(GLib.Error.new_literal(Gio.io_error_quark(), 'not found: ' + path, Gio.IOErrorEnum.NOT_FOUND))
            return
        data = open(f, 'rb').read()
        mime = 'text/javascript' if f.endswith('.js') else mimetypes.guess_type(f)[0] or 'application/octet-stream'
    req.finish(Gio.MemoryInputStream.new_from_bytes(GLib.Bytes.new(data)), len(data), mime)


context = WebKit2.WebContext.get_default()
context.register_uri_scheme('lumvo', serve)
security = context.get_security_manager()
security.register_uri_scheme_as_secure('lumvo')
security.register_uri_scheme_as_cors_enabled('lumvo')
view = WebKit2.WebView.new_with_context(context)
view.get_settings().set_enable_write_console_messages_to_stdout(True)
window = Gtk.Window()
window.add(view)
window.show_all()


def on_title(v, _):
    title = v.get_title() or ''
    if title.startswith('RESULT '):
        print(title, flush=True)
        Gtk.main_quit()


view.connect('notify::title', on_title)
GLib.timeout_add_seconds(150, lambda: (print('RESULT ' + json.dumps({'error': 'timeout'}), flush=True), Gtk.main_quit()))
view.load_uri('lumvo://app/__probe__.html')
Gtk.main()
