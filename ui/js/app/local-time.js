// Times given in UTC as "YYYY-MM-DD HH:MM:SS" (the host's report, what a seal declares),
// shown in the user's local time with its offset: "2020-08-05 22:03:11（UTC+08:00）".

const UTC_TEXT = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$/;
const two = (n) => String(n).padStart(2, '0');

function offsetText(minutesEast) {
  const a = Math.abs(minutesEast);
  return `UTC${minutesEast < 0 ? '-' : '+'}${two(Math.floor(a / 60))}:${two(a % 60)}`;
}

/** The UTC time text in local time with its offset; a text of any other form as it is. */
export function localTime(utcText) {
  const text = String(utcText ?? '');
  const m = UTC_TEXT.exec(text.trim());
  if (!m) return text;
  const [y, mo, d, h, mi, s] = m.slice(1).map(Number);
  const t = new Date(Date.UTC(2000, mo - 1, d, h, mi, s));
  t.setUTCFullYear(y);
  // a day or an hour past its range ("2020-02-31") is not a time
  if (t.getUTCMonth() !== mo - 1 || t.getUTCDate() !== d || t.getUTCHours() !== h || t.getUTCMinutes() !== mi || t.getUTCSeconds() !== s) return text;
  const date = `${String(t.getFullYear()).padStart(4, '0')}-${two(t.getMonth() + 1)}-${two(t.getDate())}`;
  const time = `${two(t.getHours())}:${two(t.getMinutes())}:${two(t.getSeconds())}`;
  return `${date} ${time}（${offsetText(-t.getTimezoneOffset())}）`;
}
