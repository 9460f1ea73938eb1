// The bare web program's page contract, as the game's (web/pre.js): "bare-main" marked as main
// starts, "bare-first-frame" and window.bareFirstFrameMs at the end of the first frame, and each
// frame's work in milliseconds, the latest kept (Module.bareFrameWorkMs).
Module['canvas'] = document.getElementById('canvas');
var bareFrameWorkMs = [];
Module['onRuntimeInitialized'] = function () { performance.mark('bare-main'); };
Module['bareFrameDone'] = function (workMs) {
  if (window.bareFirstFrameMs === undefined) {
    window.bareFirstFrameMs = performance.now();
    performance.mark('bare-first-frame');
  }
  if (bareFrameWorkMs.length === 600) bareFrameWorkMs.shift();
  bareFrameWorkMs.push(workMs);
};
Module['bareFrameWorkMs'] = function () { return bareFrameWorkMs.slice(); };
