// The string literals of a JavaScript source, for checks of the texts a page shows: quoted
// strings, and template literals as their fixed parts (each ${…} becomes a space; literals
// inside come first), with their line and the name of the function they are the first
// argument of, if any ("toast" in toast('…')). Comments and regular expression literals are skipped. A tokenizer just good
// enough for the project's own modules, not a parser.

const REGEX_AFTER = /[(,=:[!&|?{};+\-*%<>~^]$|\b(?:return|typeof|case|do|else|in|of|void|yield|await|delete|throw|new)$/;

export function stringLiterals(source) {
  const out = [];
  let i = 0;
  let line = 1;
  let last = ''; // the source before i, without white space and comments, as far as it matters
  const braces = []; // for each open ${, the brace depth inside it
  let depth = 0;

  const callee = () => /([A-Za-z_$][\w$]*)\s*\($/.exec(last)?.[1] ?? (/\bnew\s+([A-Za-z_$][\w$]*)\s*\($/.exec(last)?.[1]);
  const advance = (to) => {
    for (let k = i; k < to; k++) if (source[k] === '\n') line++;
    i = to;
  };

  function quoted(q) {
    const start = line;
    let text = '';
    let k = i + 1;
    while (k < source.length && source[k] !== q) {
      if (source[k] === '\\') { text += source[k + 1]; k += 2; } else { text += source[k]; k += 1; }
    }
    out.push({ text, line: start, callee: callee() });
    advance(k + 1);
    last += 'S';
  }

  // A template from its opening backquote (or from the "}" that ends one of its ${…}).
  function template(parts) {
    let k = i + 1;
    let text = '';
    while (k < source.length) {
      const c = source[k];
      if (c === '\\') { text += source[k + 1]; k += 2; continue; }
      if (c === '`') { parts.text += text; advance(k + 1); return true; }
      if (c === '$' && source[k + 1] === '{') { parts.text += `${text} `; advance(k + 2); return false; }
      text += c;
      k += 1;
    }
    advance(k);
    return true;
  }

  const open = []; // templates whose ${…} is being read: { text, line, callee }
  while (i < source.length) {
    const c = source[i];
    if (c === '\n' || c === ' ' || c === '\t' || c === '\r') {
      if (!last.endsWith(' ')) last += ' ';
      advance(i + 1);
      continue;
    }
    if (c === '/' && source[i + 1] === '/') { advance(source.indexOf('\n', i) < 0 ? source.length : source.indexOf('\n', i)); continue; }
    if (c === '/' && source[i + 1] === '*') { advance(source.indexOf('*/', i + 2) + 2); continue; }
    if (c === '/' && (last.trim() === '' || REGEX_AFTER.test(last.trimEnd()))) {
      let k = i + 1;
      let inClass = false;
      while (k < source.length && (source[k] !== '/' || inClass)) {
        if (source[k] === '\\') k += 1;
        else if (source[k] === '[') inClass = true;
        else if (source[k] === ']') inClass = false;
        k += 1;
      }
      advance(k + 1);
      last += 'R';
      continue;
    }
    if (c === '"' || c === "'") { quoted(c); continue; }
    if (c === '`') {
      const parts = { text: '', line, callee: callee() };
      if (template(parts)) { out.push(parts); last += 'S'; } else { open.push(parts); braces.push(depth); last += '('; }
      continue;
    }
    if (c === '{') depth += 1;
    if (c === '}') {
      if (braces.length && braces[braces.length - 1] === depth) {
        braces.pop();
        const parts = open.pop();
        if (template(parts)) { out.push(parts); last += 'S'; } else { open.push(parts); braces.push(depth); }
        continue;
      }
      depth -= 1;
    }
    last = (last + c).slice(-200);
    advance(i + 1);
  }
  return out;
}
