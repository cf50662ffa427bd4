// First paint: apply the last theme choice before anything is drawn.
(function () {
  var theme = 'dark';
  try {
    var stored = localStorage.getItem('lumvo-theme');
    if (stored === 'dark' || stored === 'light') theme = stored;
    else theme = window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
  } catch (e) {
    theme = 'dark';
  }
  document.documentElement.setAttribute('data-theme', theme);
})();
