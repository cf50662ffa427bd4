// Draws the product logo (ui/img/logo.png, 192 × 192 px, shown at 96 × 96) on a canvas in Chromium.
// Usage: node tools/make-logo.mjs
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium } from '../tests/support/browser.mjs';
import { uiDir } from '../tests/support/paths.mjs';

function drawLogo() {
  const S = 192;
  const c = document.createElement('canvas');
  c.width = S;
  c.height = S;
  const g = c.getContext('2d');
  const round = (x, y, w, h, r) => {
    g.beginPath();
    g.moveTo(x + r, y);
    g.arcTo(x + w, y, x + w, y + h, r);
    g.arcTo(x + w, y + h, x, y + h, r);
    g.arcTo(x, y + h, x, y, r);
    g.arcTo(x, y, x + w, y, r);
    g.closePath();
  };
  // Tile: a blue gradient square with rounded corners.
  const bg = g.createLinearGradient(0, 0, S, S);
  bg.addColorStop(0, '#5b9bff');
  bg.addColorStop(1, '#2456c9');
  round(8, 8, S - 16, S - 16, 40);
  g.fillStyle = bg;
  g.fill();
  // A sheet of paper with a folded corner.
  const px = 54, py = 34, pw = 84, ph = 116, fold = 24;
  g.beginPath();
  g.moveTo(px, py);
  g.lineTo(px + pw - fold, py);
  g.lineTo(px + pw, py + fold);
  g.lineTo(px + pw, py + ph);
  g.lineTo(px, py + ph);
  g.closePath();
  g.shadowColor = 'rgba(10, 30, 80, .35)';
  g.shadowBlur = 10;
  g.shadowOffsetY = 4;
  g.fillStyle = '#ffffff';
  g.fill();
  g.shadowColor = 'transparent';
  g.beginPath();
  g.moveTo(px + pw - fold, py);
  g.lineTo(px + pw - fold, py + fold);
  g.lineTo(px + pw, py + fold);
  g.closePath();
  g.fillStyle = '#c9d8f5';
  g.fill();
  // Text lines and a red seal, as on an official paper.
  g.fillStyle = '#9fb4dc';
  for (const [y, w] of [[62, 44], [76, 60], [90, 52], [104, 60]]) {
    round(px + 12, py + y - 20, w, 6, 3);
    g.fill();
  }
  g.strokeStyle = '#e0483e';
  g.lineWidth = 5;
  g.beginPath();
  g.arc(px + pw - 26, py + ph - 26, 15, 0, Math.PI * 2);
  g.stroke();
  g.fillStyle = '#e0483e';
  g.beginPath();
  g.arc(px + pw - 26, py + ph - 26, 5, 0, Math.PI * 2);
  g.fill();
  return c.toDataURL('image/png');
}

const chrome = await launchChromium();
try {
  const page = chrome.context.pages()[0] || (await chrome.context.newPage());
  const url = await page.evaluate(drawLogo);
  const out = join(uiDir, 'img', 'logo.png');
  writeFileSync(out, Buffer.from(url.split(',')[1], 'base64'));
  console.log(`wrote ${out}`);
} finally {
  await chrome.close();
}
