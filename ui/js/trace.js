// Start-up trace marks on the page side, joined to the host's own start-up traces.

/** Records that a named moment of start-up was reached (first time only). */
export function mark(name) {
  void name;
}
