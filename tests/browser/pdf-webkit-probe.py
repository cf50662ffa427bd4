# Runs a probe page in WebKitGTK 4.1 (the engine of the real program) with the page files
# served under a custom "lumvo" scheme registered as the host registers it. The probe
# page leaves its result as JSON text in `window.__result` and sets its title to "DONE";
# the result is then printed as one line "RESULT {json}".
# Usage: pdf-webkit-probe.py <ui dir> <probe html> [name=file ...]
#   lumvo://app/__probe__.html is the probe page, lumvo://app/__probe__/<name> the extra files.
import json, mimetypes, os, sys
import gi
gi.require_version('Gtk', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import Gio, GLib, Gtk, WebKit2

UI = os.path.realpath(sys.argv[1])
PROBE = sys.argv[2]
EXTRA = dict(arg.split('=', 1) for arg in sys.argv[3:])


def file_for(path):
    if path == '/__probe__.html':
        return PROBE
    if path.startswith('/__probe__/'):
        return EXTRA.get(path[len('/__probe__/'):])
    f = os.path.realpath(os.path.join(UI, path.lstrip('/')))
    return f if f.startswith(UI + os.sep) else None


def serve(req):
    f = file_for(req.get_path())
    if not f or not os.path.isfile(f):
        req.finish_error(GLib.Error.new_literal(Gio.io_error_quark(), 'not found: ' + req.get_path(), Gio.IOErrorEnum.NOT_FOUND))
        return
    data = open(f, 'rb').read()
    mime = 'text/javascript' if f.endswith(('.js', '.mjs')) else mimetypes.guess_type(f)[0] or 'application/octet-stream'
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


def on_result(v, task):
    value = v.evaluate_javascript_finish(task)
    print('RESULT ' + value.to_string(), flush=True)
    Gtk.main_quit()


def on_title(v, _):
    if (v.get_title() or '') == 'DONE':
        v.evaluate_javascript('window.__result', -1, None, None, None, on_result)


view.connect('notify::title', on_title)
GLib.timeout_add_seconds(240, lambda: (print('RESULT ' + json.dumps({'error': 'timeout'}), flush=True), Gtk.main_quit()))
view.load_uri('lumvo://app/__probe__.html')
Gtk.main()
