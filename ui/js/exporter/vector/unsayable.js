// What a page may hold that the vector writer cannot say in PDF: such a page is written
// as a picture instead.

export class Unsayable extends Error {
  constructor(what) {
    super(`无法以矢量写出：${what}`);
    this.name = 'Unsayable';
  }
}
