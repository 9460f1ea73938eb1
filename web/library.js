// The page's own versions of emscripten's library functions (linked with --js-library, after
// emscripten's own, whose functions of the same name these replace).
mergeInto(LibraryManager.library, {
  // The device pixels SDL gives the canvas's drawing buffer for each CSS pixel: the device's ratio,
  // but at most 2. A phone of ratio 3 shows two device pixels a CSS pixel as sharp to the eye at
  // its distance, and every frame then fills, and every sprite is rasterized and uploaded at,
  // 4/9 of the pixels.
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2.0);
  },
});
